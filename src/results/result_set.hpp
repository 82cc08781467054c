// A set of result files written together and put in place together: all of them, or none.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "results/result_file.hpp"
#include "results/run_record.hpp"

// The new versions of the results `names` in a folder, from construction, when each gets a
// temporary file, until place() puts them all in place or destruction drops them. Every step
// that changes the folder is taken under its lock (platform::FolderLock) and listed first in
// this run's record (run_record.hpp), so that a killed run is finished or undone by the next.
class ResultSet {
 public:
  // Takes the lock on `folder`, waiting up to platform::FolderLock::kPatience for it and saying
  // so on `*notices` after a second, records this run there, and creates the temporary files.
  // `notices` may be null: nothing is told. With `sync`, every step reaches the disk before the
  // next. Throws FolderNotWritable when the folder refuses new files, FileError when the lock
  // can't be had or another step fails. Requires that `folder` outlives this object.
  ResultSet(const platform::Folder& folder, const std::vector<std::filesystem::path>& names,
            bool sync, std::ostream* notices);
  ~ResultSet();
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // The new version of the `index`th result, to be written until place() is called.
  ResultFile& file(std::size_t index) { return *files_[index]; }

  // Closes every file and puts them in place of their results, holding the folder's lock and
  // holding off interruption meanwhile, after finishing or undoing what runs killed since left
  // (so that a later success is never undone). Checks first that every result can be replaced;
  // each old result is kept under a backup name until all new ones are in. Throws FileError when
  // one can't be; every result is then as it was, unless putting the old ones back failed too:
  // the message then says where each old result is, and the next run puts them back.
  void place();

 private:
  std::vector<bool> checkReplaceable() const;
  [[noreturn]] void failAndUndo(const std::string& shown, const std::string& what, int error,
                                const std::vector<bool>& had_old);

  const platform::Folder& folder_;
  const std::vector<std::filesystem::path> names_;
  const bool sync_;
  std::ostream* const notices_;
  std::optional<RunRecord> record_;  // goes after the files, listing them while they are there
  std::vector<std::unique_ptr<ResultFile>> files_;
};

// Takes the lock on `folder` as a ResultSet does and finishes or undoes what runs killed while
// writing the results `names` there left (recoverInterruptedRuns()), telling on `*notices` what
// it did, unless `notices` is null: so that a folder is made whole again even by a run that then
// fails. Throws FileError when the lock can't be had.
void recoverFolder(const platform::Folder& folder, const std::vector<std::filesystem::path>& names,
                   std::ostream* notices);
