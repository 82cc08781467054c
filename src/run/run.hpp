// A whole run over a list: reading it, classifying it and replacing the three result files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "classification/classifier.hpp"
#include "platform/byte_streams.hpp"
#include "platform/file_error.hpp"
#include "platform/file_system.hpp"
#include "run/run_settings.hpp"

// Classifies the list that `settings` names and replaces, all together, "przez2.txt" (numerals of
// even value), "przez8.txt" (numerals of value divisible by 8) and "maxmin.txt" (the positions of
// the smallest and of the largest value) in the output folder; returns what it found. Throws
// FileError when the list can't be read or holds no numeral, or when a result file can't be
// written, or when `settings.strict` is set and the list holds a byte other than a binary digit
// (what() then reads "FILE:LINE:COLUMN: reason") or fewer numerals than the limit; no result
// file is changed then (unless, after a failure to put one in place, putting back those replaced
// before it failed too).
// Notes and warnings of what it found and did in the output folder (killed runs' files, a wait
// for the folder's lock) are told on `notices` (null: none). While it classifies, a long run
// shows a ProgressLine on `progress_to` (null: none). Its files are opened, written and renamed by
// `files`.
Classification runClassification(const RunSettings& settings, std::ostream* notices = nullptr,
                                 std::ostream* progress_to = nullptr,
                                 platform::FileSystem& files = platform::systemFileSystem());

// Where the three results go, in the order of kResultFileNames.
using ResultSinks = std::array<ByteSink*, 3>;

// Called after each stretch of a list with the classification so far and the warnings, each a
// line without the program's name, of what was met since the last call.
using AfterStretch =
    std::function<void(const Classification& so_far, const std::vector<std::string>& warnings)>;

// Classifies `list` as a run with `settings` does, checking it as it goes (ListChecks), and
// writes the three results to `results`. Throws as runClassification() does, having written
// some of the results perhaps.
Classification classifyList(ByteSource& list, const ResultSinks& results,
                            const RunSettings& settings, const AfterStretch& after_stretch);
