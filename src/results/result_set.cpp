#include "results/result_set.hpp"

#include <cerrno>
#include <functional>
#include <optional>

#include "platform/file_error.hpp"

#include "results/interrupt_cleanup.hpp"
#include "results/interrupted_runs.hpp"
#include "text/display_text.hpp"
#include "text/translation.hpp"

namespace {

// Returns what a lock on `folder` calls when it keeps the run waiting: it tells so on `*notices`,
// unless that is null, naming the process that holds the lock where it is known.
std::function<void(long)> sayWeWait(const platform::Folder& folder, std::ostream* notices) {
  return [&folder, notices](long holder) {
    if (notices == nullptr) return;
    const std::string shown = quotedFileName(folder.shown());
    *notices << "klasyfikator: "
             << (holder > 0
                     ? filled(_("waiting for another run (process %s, which holds the "
                                "lock) to finish writing into %s"),
                              {std::to_string(holder), shown})
                     : filled(_("waiting for another run to finish writing into %s"), {shown}))
             << '\n'
             << std::flush;
  };
}

// The lock on `folder`, for a run that is to write the results `names` there: a folder that
// refuses the lock file refuses the results, and is told as the first result's failure.
class LockForResults {
 public:
  LockForResults(const platform::Folder& folder, const std::vector<std::filesystem::path>& names,
                 std::ostream* notices) {
    try {
      lock_.emplace(folder, sayWeWait(folder, notices));
    } catch (const FolderNotWritable& refused) {
      throw FolderNotWritable(platform::pathText(folder.pathOf(names.front())), refused.reason());
    }
  }

 private:
  std::optional<platform::FolderLock> lock_;
};

// Writes each of `notes` on `*notices`, unless that is null.
void tellNotes(const std::vector<std::string>& notes, std::ostream* notices) {
  if (notices == nullptr) return;
  for (const std::string& note : notes) *notices << "klasyfikator: " << note << '\n';
}

}  // namespace

ResultSet::ResultSet(const platform::Folder& folder,
                     const std::vector<std::filesystem::path>& names, bool sync,
                     std::ostream* notices)
    : folder_(folder), names_(names), sync_(sync), notices_(notices) {
  {
    const LockForResults lock(folder_, names_, notices_);
    record_.emplace(folder_, names_, sync_);
  }
  for (const RecordedResult& recorded : record_->results()) {
    files_.push_back(std::make_unique<ResultFile>(folder_, recorded.result, recorded.temporary));
  }
}

ResultSet::~ResultSet() = default;

void ResultSet::place() {
  for (auto& file : files_) file->close(sync_);
  const LockForResults lock(folder_, names_, notices_);
  const interrupt_cleanup::Deferral deferral(folder_.files());
  // What it leaves alone was told when the run began.
  const Recovery recovery = recoverInterruptedRuns(folder_, names_, record_->token());
  tellNotes(recovery.notes, notices_);
  if (recovery.blocks_placement) {
    throw FileError(folder_.shown(), _("the results were not put in place, so as not to mix them "
                                       "with a killed run's: see the warning above"));
  }
  const std::vector<bool> had_old = checkReplaceable();
  record_->recordPlacing(had_old);
  const std::vector<RecordedResult>& recorded = record_->results();
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const std::string shown = platform::pathText(folder_.pathOf(recorded[i].result));
    if (had_old[i]) {
      if (!folder_.files().renameReplacing(folder_, recorded[i].result, recorded[i].backup)) {
        const int error = errno;
        failAndUndo(shown, _("can't be replaced: "), error, had_old);
      }
      folder_.files().hideInExplorer(folder_, recorded[i].backup, true);
    }
    if (!folder_.files().renameReplacing(folder_, recorded[i].temporary, recorded[i].result)) {
      const int error = errno;
      failAndUndo(shown, "", error, had_old);
    }
  }
  if (sync_ && !folder_.files().syncFolder(folder_)) {
    const int error = errno;
    failAndUndo(folder_.shown(), "", error, had_old);
  }
  for (auto& file : files_) file->markPlaced();
  if (const std::string left = finishPlacement(folder_, recorded, had_old); !left.empty()) {
    // An old result held open by another program on Windows, a failing disk: the results are
    // in, and the next run removes what is left.
    record_->recordPlaced();  // else the next run finds its last temporary file gone: as good
    record_->leaveForTheNextRun();
    if (notices_ != nullptr) {
      *notices_ << "klasyfikator: " << quotedFileName(folder_.shown()) << ": "
                << filled(_("warning: the results are in place, but an old result's backup is "
                            "left%s; the next run into this folder removes it"),
                          {left})
                << '\n';
    }
  }
  record_.reset();
}

// Returns, for each result, whether there is an old one; throws FileError, before anything
// changes, when one is a folder or this process may not replace it.
std::vector<bool> ResultSet::checkReplaceable() const {
  std::vector<bool> had_old;
  for (const std::filesystem::path& name : names_) {
    const platform::FileStatus status = folder_.files().fileStatus(folder_, name);
    const std::string shown = platform::pathText(folder_.pathOf(name));
    if (status.error != 0) throw FileError(shown, platform::describeError(status.error));
    if (status.is_folder) throw FileError(shown, platform::describeError(EISDIR));
    if (status.exists && !folder_.files().mayReplaceIn(folder_, name, status)) {
      const int error = errno;
      throw FileError(shown, _("can't be replaced: ") + platform::describeError(error) +
                                 (error == EPERM ? _(" (another user's file in a folder with "
                                                     "the sticky bit)")
                                                 : ""));
    }
    had_old.push_back(status.exists);
  }
  return had_old;
}

// Throws FileError "SHOWN: WHATREASON" for the failure `error`, after putting back the old
// results.
void ResultSet::failAndUndo(const std::string& shown, const std::string& what, int error,
                            const std::vector<bool>& had_old) {
  // Should this line not reach the record, the last result's temporary file tells the next run
  // to undo, for as long as it is there.
  record_->recordUndo();
  std::string reason = what + platform::describeError(error);
  if (const std::string not_back = undoPlacement(folder_, record_->results(), had_old);
      !not_back.empty()) {
    for (auto& file : files_) file->markPlaced();  // the record lists them for the next run
    record_->leaveForTheNextRun();
    reason += _("; and the results replaced before it could not all be put back") + not_back +
              _("; the next run puts them back");
  }
  throw FileError(shown, reason);
}

void recoverFolder(const platform::Folder& folder, const std::vector<std::filesystem::path>& names,
                   std::ostream* notices) {
  std::optional<LockForResults> lock;
  try {
    lock.emplace(folder, names, notices);
  } catch (const FolderNotWritable&) {
    return;  // nothing can be mended there; the run tells why when it writes its own
  }
  const interrupt_cleanup::Deferral deferral(folder.files());
  const Recovery recovery = recoverInterruptedRuns(folder, names, "");
  tellNotes(recovery.notes, notices);
  tellNotes(recovery.left_alone, notices);
}
