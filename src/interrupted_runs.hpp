// What a run killed while it wrote into a folder (by SIGKILL, or a power loss) left there, found
// and finished or undone by the next run, so that the folder holds one whole set of results.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform.hpp"

// Returns the name "NAME.done-PID-0" for the first result's name: the mark that a run with that
// process number made beside it once all its results were in place, and removes after its old
// results' second names.
std::filesystem::path placementMark(const std::filesystem::path& first_result);

// Looks in `folder` for the files that runs no longer running left of the results `names`:
// temporary files (NAME.tmp-PID-N), old results' second names (NAME.old-PID-N) and placement
// marks (NAME.done-PID-0). For each such run, finishes its placement when it was cut short
// (renames its temporary files into place), puts its old results back when it had none left to
// place and no mark says it was done (a failed repair), and removes the rest. Returns a note on
// each run it cleaned up after. Requires the caller to hold the folder's lock.
std::vector<std::string> recoverInterruptedRuns(const platform::Folder& folder,
                                                std::initializer_list<std::string_view> names);
