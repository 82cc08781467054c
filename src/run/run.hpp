// A whole run over a list: reading it, classifying it and replacing the three result files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "classification/classifier.hpp"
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
