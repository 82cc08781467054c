// The names of the files a run makes in the output folder beside its results, made and parsed
// in this unit alone. Each starts with ".klasyfikator-" and the run's random token, so that no
// user would choose it and no two runs share one; only a run's record says which are whose.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace scratch_names {

// Returns a new random token: 16 lower-case hexadecimal digits.
std::string newToken();

// Returns ".klasyfikator-TOKEN.record": the name of the run's record.
std::filesystem::path recordName(std::string_view token);

// Returns ".klasyfikator-TOKEN.RESULT.new": the name under which the run writes the result
// `result` until it takes its place.
std::filesystem::path temporaryName(std::string_view token, const std::filesystem::path& result);

// Returns ".klasyfikator-TOKEN.RESULT.old": the name under which the run keeps the old `result`
// while it puts the new results in place.
std::filesystem::path backupName(std::string_view token, const std::filesystem::path& result);

// Returns the token of `file_name` when it is a record's name as recordName() makes it.
std::optional<std::string> tokenOfRecord(std::string_view file_name);

}  // namespace scratch_names
