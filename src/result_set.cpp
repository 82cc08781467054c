#include "result_set.hpp"

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "display_text.hpp"
#include "interrupt_cleanup.hpp"
#include "interrupted_runs.hpp"
#include "platform.hpp"

namespace {

// How many names a backup tries before it gives up on finding an unused one.
constexpr int kBackupNameAttempts = 100;

// The old results, each kept under a second name until the new ones are all in place, so that
// a failure midway can put them back.
class OldResults {
 public:
  explicit OldResults(const platform::Folder& folder) : folder_(folder) {}
  // Drops the second names that are left, unless a result could not be put back: then its old
  // version lives on only under its second name.
  ~OldResults() {
    if (!keep_backups_) removeBackups();
  }
  OldResults(const OldResults&) = delete;
  OldResults& operator=(const OldResults&) = delete;

  // Keeps each result file of `files` that exists, a symbolic link among them. Throws FileError
  // when one is a folder, when the folder's sticky bit or another program keeps this process
  // from replacing it, or when it can't be kept, before any result has been replaced.
  void keepAll(std::initializer_list<ResultFile*> files) {
    std::vector<platform::FileStatus> statuses;
    for (ResultFile* file : files) {
      const platform::FileStatus& status =
          statuses.emplace_back(platform::fileStatus(folder_, file->name()));
      if (status.exists && !platform::mayReplaceIn(folder_, file->name(), status)) {
        const int error = errno;
        throw FileError(
            platform::pathText(file->path()),
            "can't be replaced: " + platform::describeError(error) +
                (error == EPERM ? " (another user's file in a folder with the sticky bit)" : ""));
      }
    }
    std::size_t i = 0;
    for (ResultFile* file : files) {
      kept_.push_back({file->name(), keep(file->name(), statuses[i++])});
    }
  }

  // Removes the second names that are left; returns false when one could not be removed (on
  // Windows: the old result is held open by another program).
  bool removeBackups() {
    bool all_gone = true;
    for (Kept& result : kept_) {
      if (result.backup.empty()) continue;
      if (platform::removeFile(folder_, result.backup)) {
        result.backup.clear();
      } else {
        all_gone = false;
      }
    }
    return all_gone;
  }

  // Puts back the old results of the first `count` files, whose new results are in place:
  // renames each backup over its result, or removes a result that did not exist before.
  // Returns an empty text when all are back, otherwise where each old result that is not back
  // can be found, which is then kept.
  std::string restore(std::size_t count) {
    std::string not_back;
    for (std::size_t i = 0; i < count; ++i) {
      Kept& result = kept_[i];
      if (result.backup.empty()) {
        if (!platform::removeFile(folder_, result.name)) {
          not_back += "; " + platform::pathText(folder_.pathOf(result.name)) +
                      " is new and could not be removed";
        }
      } else if (platform::renameReplacing(folder_, result.backup, result.name)) {
        result.backup.clear();
      } else {
        not_back += "; the old " + platform::pathText(result.name) + " is kept as " +
                    platform::pathText(folder_.pathOf(result.backup));
      }
    }
    keep_backups_ = !not_back.empty();
    return not_back;
  }

 private:
  struct Kept {
    std::filesystem::path name;
    std::filesystem::path backup;  // empty when there was no old result
  };

  // Returns the second name given to the result `name`, whose status is `status`, or an empty
  // path when there is none.
  std::filesystem::path keep(const std::filesystem::path& name,
                             const platform::FileStatus& status) const {
    if (!status.exists) return {};
    const std::string shown = platform::pathText(folder_.pathOf(name));
    if (status.is_folder) throw FileError(shown, platform::describeError(EISDIR));
    for (int attempt = 0;; ++attempt) {
      const std::filesystem::path backup = siblingName(name, "old", attempt);
      if (platform::hardLink(folder_, name, backup)) return backup;
      if (errno != EEXIST || attempt + 1 == kBackupNameAttempts) {
        throw FileError(shown, "can't be replaced: " + platform::describeError(errno));
      }
    }
  }

  const platform::Folder& folder_;
  std::vector<Kept> kept_;
  bool keep_backups_ = false;
};

// Throws FileError for the file shown as `shown`, which failed with the error number `error`,
// after putting back the old results of the first `count` files.
[[noreturn]] void failAfterRestoring(OldResults& old, std::size_t count, int error,
                                     const std::string& shown) {
  std::string reason = platform::describeError(error);
  if (const std::string not_back = old.restore(count); !not_back.empty()) {
    reason += "; and the results replaced before it could not all be put back" + not_back;
  }
  throw FileError(shown, reason);
}

// The mark of a placement that was complete, from construction until destruction.
class PlacementMark {
 public:
  PlacementMark(const platform::Folder& folder, std::filesystem::path name)
      : folder_(folder), name_(std::move(name)) {
    const platform::Descriptor file = platform::createNew(folder_, name_);
    if (file >= 0) platform::close(file);  // without it, a kill now would undo: no harm done
  }
  ~PlacementMark() {
    if (!kept_) platform::removeFile(folder_, name_);
  }
  PlacementMark(const PlacementMark&) = delete;
  PlacementMark& operator=(const PlacementMark&) = delete;

  // Leaves the mark in place, for the next run to find.
  void keep() { kept_ = true; }

 private:
  const platform::Folder& folder_;
  std::filesystem::path name_;
  bool kept_ = false;
};

// Returns what a lock on `folder` calls when it keeps the run waiting: it tells so on `*notices`,
// unless that is null.
std::function<void()> sayWeWait(const platform::Folder& folder, std::ostream* notices) {
  return [&folder, notices] {
    if (notices == nullptr) return;
    *notices << "klasyfikator: waiting for another run to finish writing into "
             << quotedFileName(folder.shown()) << '\n'
             << std::flush;
  };
}

}  // namespace

void placeTogether(std::initializer_list<ResultFile*> files, const platform::Folder& folder,
                   bool sync, std::ostream* notices) {
  const platform::FolderLock lock(folder, sayWeWait(folder, notices));
  const interrupt_cleanup::Deferral deferral;
  // Made once all are in place, removed after the old results' second names: a run killed in
  // between leaves it to tell the next run that it was done.
  std::optional<PlacementMark> done;
  OldResults old(folder);
  old.keepAll(files);
  std::size_t placed = 0;
  for (ResultFile* file : files) {
    if (!platform::renameReplacing(folder, file->temporaryName(), file->name())) {
      const int error = errno;
      failAfterRestoring(old, placed, error, platform::pathText(file->path()));
    }
    ++placed;
  }
  done.emplace(folder, placementMark((*files.begin())->name()));
  if (sync && !platform::syncFolder(folder)) {  // the mark with the new names
    const int error = errno;
    done.reset();  // before any old result is back, lest a kill leave a mix marked done
    failAfterRestoring(old, placed, error, folder.shown());
  }
  for (ResultFile* file : files) file->markPlaced();
  // A second name that can't go yet is left with the mark, which tells the next run to remove
  // it rather than put it back.
  if (!old.removeBackups()) done->keep();
}

void recoverFolder(const platform::Folder& folder, std::initializer_list<std::string_view> names,
                   std::ostream* notices) {
  const platform::FolderLock lock(folder, sayWeWait(folder, notices));
  for (const std::string& note : recoverInterruptedRuns(folder, names)) {
    if (notices != nullptr) *notices << "klasyfikator: " << note << '\n';
  }
}
