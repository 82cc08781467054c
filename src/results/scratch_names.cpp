/*
 * Joins the prefix, a token and a suffix into a name, and takes a record's name apart by the same
 * constants, so a change to one of them reaches both directions.
 */
#include "results/scratch_names.hpp"

#include <random>

#include "text/display_text.hpp"

namespace scratch_names {
namespace {

constexpr std::string_view kPrefix = ".klasyfikator-";
constexpr std::string_view kRecordSuffix = ".record";
constexpr std::size_t kTokenDigits = 16;

std::filesystem::path scratchName(std::string_view token, const std::filesystem::path& result,
                                  std::string_view kind) {
  std::filesystem::path name = std::string(kPrefix).append(token).append(".");
  // Appended with += because /= would put a separator here and turn the token into a folder.
  name += result;
  name += kind;
  return name;
}

}  // namespace

std::string newToken() {
  std::random_device source;
  std::string token;
  while (token.size() < kTokenDigits) {
    // One draw gives at most eight digits, four bits each from the low end, so a token takes two
    // draws.
    for (unsigned bits = source(), left = 8; left > 0 && token.size() < kTokenDigits; --left) {
      token += kHexDigits[bits & 15];
      bits >>= 4;
    }
  }
  return token;
}

std::filesystem::path recordName(std::string_view token) {
  return std::string(kPrefix).append(token).append(kRecordSuffix);
}

std::filesystem::path temporaryName(std::string_view token, const std::filesystem::path& result) {
  return scratchName(token, result, ".new");
}

std::filesystem::path backupName(std::string_view token, const std::filesystem::path& result) {
  return scratchName(token, result, ".old");
}

std::optional<std::string> tokenOfRecord(std::string_view file_name) {
  // With the length fixed at 14 + 16 + 7 = 37, the two affixes can't overlap and exactly 16
  // characters lie between them.
  if (file_name.size() != kPrefix.size() + kTokenDigits + kRecordSuffix.size() ||
      !file_name.starts_with(kPrefix) || !file_name.ends_with(kRecordSuffix)) {
    return std::nullopt;
  }
  const std::string_view token = file_name.substr(kPrefix.size(), kTokenDigits);
  if (token.find_first_not_of(kHexDigits) != std::string_view::npos) return std::nullopt;
  return std::string(token);
}

}  // namespace scratch_names
