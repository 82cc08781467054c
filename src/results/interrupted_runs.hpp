// Finishing or undoing what a run left in its output folder when it was killed (by SIGKILL, or a
// power loss), from its record alone, so that the folder holds one whole set of results. The
// ways a placement ends are here too, for the run itself when a step fails.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "results/run_record.hpp"

// Puts back the old results that a placement of `results` replaced, or began to replace: each
// kept backup is renamed over its result, and each new result that had no old one is removed;
// then the temporary files that are left go, the last result's last. Returns an empty text when
// all are back, otherwise "; the old NAME is kept as PATH (reason)" for each that is not, and
// then leaves every temporary file where it is. Safe to repeat after it was cut short.
std::string undoPlacement(const platform::Folder& folder,
                          const std::vector<RecordedResult>& results,
                          const std::vector<bool>& had_old);

// Removes the backups of the old results (those that `had_old` says there were) that a
// placement of `results` left once all its new results were in place. Returns an empty text when
// all are gone, otherwise "; PATH could not be removed (reason)" for each that is not.
std::string finishPlacement(const platform::Folder& folder,
                            const std::vector<RecordedResult>& results,
                            const std::vector<bool>& had_old);

// What the next run found of killed runs' records in a folder, and did.
struct Recovery {
  // One line for each record acted on: "FOLDER: note: ..." or "FOLDER: warning: ...".
  std::vector<std::string> notes;
  // One line for each record left alone, "FOLDER: warning: ...": those that hold placement
  // back, then the first few others and how many more.
  std::vector<std::string> left_alone;
  // Set when the old results of a killed run could not all be put back, or when a record that
  // can't be acted on may concern the results: no new set may go in on top of them. Says what
  // is where.
  std::optional<std::string> blocks_placement;
};

// Reads the records in `folder` that no running run holds (all but the one of the token
// `own_token`), and for each finishes or undoes what it lists, as far as it had come, of the
// results `result_names`: a run cut short before its placement leaves the results as they
// were; one killed while putting them in place is undone before its last new result went in,
// and finished after. A record with its placement begun is ended even when something holds it:
// no running run has one while the caller holds the lock. Acts only on records of this process's
// user that are plain files of a record's size, and only on the plain files of that user that
// they list: touches no other file, and leaves alone a record that lists any other name than
// scratch_names gives, with a warning (the first few told, then how many more). Another user's
// record, or one that can't be read, is left alone, and blocks placement when what its run left
// may concern the results (that user owns one of them, or a temporary file or backup of its
// token). Removes each record once it is done with it. Requires that the caller holds the
// folder's lock and defers interruption.
Recovery recoverInterruptedRuns(const platform::Folder& folder,
                                const std::vector<std::filesystem::path>& result_names,
                                std::string_view own_token);
