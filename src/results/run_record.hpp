// A run's record in the output folder: the journal that lists every file the run makes there
// before it makes the first, and how far the putting in place of its results has gone, so that
// the next run can finish or undo exactly what a killed run began, and touch nothing else.
//
// The record is a text file of lines, each ending in a tab, the CRC-32 of the line before the
// tab in 8 hexadecimal digits, and a line end, so that a line cut short by a kill is known:
//   klasyfikator record 1 <TAB> RESULT <TAB> TEMPORARY <TAB> BACKUP ...   (one triple a result)
//   placing <TAB> 101          (before the first rename: which results had an old version)
//   undo                       (before the live run puts the old results back)
//   placed                     (all new results in, but some backups could not be removed)
// Only a whole first line makes a record usable; reading stops at the first line that isn't
// whole.
//
// What a record's state says is on the disk, and what the next run does (interrupted_runs.cpp):
//   state       on the disk, beside the results               the next run          its note
//   (cut)       nothing else                                  removes the record    killed before
//                                                                                   it wrote
//   header      some temporary files                          removes them, the     removed the
//                                                             last result's last    unfinished
//   placing     backups, some new results, the last           undoes while the      put back, or
//               result's temporary file unless all are in    last temporary file   finished
//                                                             is there, else ends   putting in
//                                                             as "placed"           place
//   undo        as "placing"                                  undoes                put back
//   placed      backups the run could not remove              removes them          removed the
//                                                                                   backups
// Its run writes each line before the step it names, and removes the record only once nothing
// it lists is left to do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "results/interrupt_cleanup.hpp"

// The names that a record lists for one result: all three in the record's folder.
struct RecordedResult {
  std::filesystem::path result;
  std::filesystem::path temporary;  // the new result, written here until it takes its place
  std::filesystem::path backup;     // the old result, kept here while the new ones go in

  bool operator==(const RecordedResult&) const = default;
};

// The most bytes a record is read for: a run writes a few hundred; a larger file is no record.
inline constexpr std::uint64_t kMostRecordBytes = 64 * 1024;

// What a record says.
struct RecordContents {
  std::vector<RecordedResult> results;
  // Set once the placement has begun: for each result, whether there was an old one to keep.
  std::optional<std::vector<bool>> had_old;
  bool undo = false;    // the run began to put the old results back
  bool placed = false;  // every new result was in, but some backups could not be removed

  bool operator==(const RecordContents&) const = default;
};

// What a record's bytes were found to be.
struct ParsedRecord {
  enum class Kind {
    kUsable,  // `contents` holds what it says
    kCut,     // only the start of a first line: the run was killed before it made any other file
    kForeign  // not what this program writes, or a list of names its runs never make: not to
              // be trusted
  };
  Kind kind = Kind::kCut;
  RecordContents contents;
};

// Returns the record text's line for `payload` (which holds no line end): the payload, a tab, its
// CRC-32 and a line end.
std::string recordLine(std::string_view payload);

// Returns the first line of a record for the results `results`.
std::string recordHeader(const std::vector<RecordedResult>& results);

// Reads the bytes of the record of the run `token`; usable only when it lists at least one
// result, each at most once and each among `result_names`, with the names scratch_names gives
// that token for it.
ParsedRecord parseRecord(std::string_view bytes, std::string_view token,
                         const std::vector<std::filesystem::path>& result_names);

// The record of this run, from construction until destruction, when it is removed unless
// leaveForTheNextRun() was called or a temporary file it lists is still there. While it exists it
// is held (FileSystem::createHeld), so that another run can tell that this one still runs.
class RunRecord {
 public:
  // Creates the record of a new run that is to write `results` in `folder`, listing the names of
  // the files the run is to make there, held and registered to be removed should the process be
  // interrupted. With `sync`, waits until the record and its name are on the disk. Requires that
  // the caller holds the folder's lock, so that no other run takes it for a dead run's before it
  // is held, and that `folder` outlives this object. Throws FolderNotWritable naming the first
  // result when the folder refuses new files, FileError when another step fails.
  RunRecord(const platform::Folder& folder, const std::vector<std::filesystem::path>& results,
            bool sync);
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  const std::string& token() const { return token_; }
  const std::vector<RecordedResult>& results() const { return results_; }

  // Records that the placement begins, and which results had an old version then. Throws
  // FileError naming the first result.
  void recordPlacing(const std::vector<bool>& had_old);

  // Records that the old results are being put back; returns false, with errno set, on failure.
  bool recordUndo();

  // Records that every new result is in place, before the record is left for the next run to
  // remove the backups that could not be; returns false, with errno set, on failure.
  bool recordPlaced();

  // Stops holding the record and leaves it in the folder, for the next run to finish or undo
  // what it lists; it is then no longer removed on an interruption or at destruction.
  void leaveForTheNextRun();

 private:
  bool append(std::string_view line);

  const platform::Folder& folder_;
  const bool sync_;
  const std::string token_;
  const std::filesystem::path name_;
  std::vector<RecordedResult> results_;
  platform::Descriptor file_ = -1;
  std::optional<interrupt_cleanup::TemporaryFile> registration_;
};
