#include "results/interrupted_runs.hpp"

#include <cerrno>

#include "results/scratch_names.hpp"
#include "text/display_text.hpp"
#include "text/translation.hpp"

namespace {

bool exists(const platform::Folder& folder, const std::filesystem::path& name) {
  return platform::fileStatus(folder, name).exists;
}

// Removes `name` from `folder` when it is there; returns "; PATH could not be removed (reason)"
// when it stays.
std::string removeIfThere(const platform::Folder& folder, const std::filesystem::path& name) {
  if (platform::removeFile(folder, name) || errno == ENOENT) return {};
  const int error = errno;
  return filled(_("; %s could not be removed (%s)"),
                {platform::pathText(folder.pathOf(name)), platform::describeError(error)});
}

// Removes the temporary files of `results` that are there, in order, so the last result's goes
// last; returns what removeIfThere() says of those that stay.
std::string removeTemporaries(const platform::Folder& folder,
                              const std::vector<RecordedResult>& results) {
  std::string left;
  for (const RecordedResult& names : results) left += removeIfThere(folder, names.temporary);
  return left;
}

// Returns the bytes of the open file `file` in `folder`, or nothing when they can't be read.
std::optional<std::string> readAll(const platform::Folder& folder, platform::Descriptor file) {
  std::string bytes;
  char buffer[4096];
  for (long count; (count = folder.files().readSome(file, buffer, sizeof buffer)) != 0;) {
    if (count < 0) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

// Returns the warning for a record that can't be read for the error `error`.
std::string unreadable(const std::string& record_path, int error) {
  return filled(_("warning: %s can't be read (%s); left alone"),
                {record_path, platform::describeError(error)});
}

// How a killed run's placement is to end, as far as its record and its files tell.
enum class Ending { kDiscard, kUndo, kFinish };

Ending endingOf(const platform::Folder& folder, const RecordContents& record) {
  if (!record.had_old) return Ending::kDiscard;  // it never began to put its results in place
  if (record.undo || exists(folder, record.results.back().temporary)) return Ending::kUndo;
  return Ending::kFinish;  // its last new result had gone in
}

// What ending one killed run's record came to.
struct Ended {
  std::string note;          // without the folder's name
  bool record_done = false;  // nothing it lists is left to do: the record may go
  bool blocks_placement = false;
  bool only_the_record = false;  // the note is about removing the record alone
};

Ended endRun(const platform::Folder& folder, const ParsedRecord& parsed,
             const std::string& record_path) {
  const std::string again = _("; the next run tries again");
  if (parsed.kind == ParsedRecord::Kind::kCut) {
    return {
        filled(_("note: removed %s, left by a run killed before it wrote anything"), {record_path}),
        true, false, true};
  }
  if (parsed.kind == ParsedRecord::Kind::kForeign) {
    return {filled(_("warning: %s is not a record this program wrote; left alone"), {record_path})};
  }
  const RecordContents& record = parsed.contents;
  switch (endingOf(folder, record)) {
    case Ending::kDiscard: {
      const std::string left = removeTemporaries(folder, record.results);
      if (!left.empty()) {
        return {_("warning: could not remove all the files of a run that was killed") + left +
                again};
      }
      return {_("note: removed the unfinished results of a run that was killed"), true};
    }
    case Ending::kUndo: {
      const std::string not_back = undoPlacement(folder, record.results, *record.had_old);
      if (!not_back.empty()) {
        return {_("warning: could not put back all the results that a run that was killed had "
                  "replaced") +
                    not_back + again,
                false, true};
      }
      return {_("note: put back the results that a run that was killed had begun to replace"),
              true};
    }
    case Ending::kFinish: {
      const std::string left = finishPlacement(folder, record.results, *record.had_old);
      if (!left.empty()) {
        return {_("warning: finished putting in place the results of a run that was killed, "
                  "but") +
                left.substr(1) + again};
      }
      return {_("note: finished putting in place the results of a run that was killed"), true};
    }
  }
  return {};
}

}  // namespace

std::string undoPlacement(const platform::Folder& folder,
                          const std::vector<RecordedResult>& results,
                          const std::vector<bool>& had_old) {
  std::string not_back;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RecordedResult& names = results[i];
    if (had_old[i]) {
      if (exists(folder, names.backup) &&
          !folder.files().renameReplacing(folder, names.backup, names.result)) {
        const int error = errno;
        not_back += filled(
            _("; the old %s is kept as %s (%s)"),
            {platform::pathText(names.result), platform::pathText(folder.pathOf(names.backup)),
             platform::describeError(error)});
      }
    } else if (!exists(folder, names.temporary)) {  // it had put its new result in place
      not_back += removeIfThere(folder, names.result);
    }
  }
  if (!not_back.empty()) return not_back;
  // The last result's temporary file goes last: while it is there, a repeat undoes.
  return removeTemporaries(folder, results);
}

std::string finishPlacement(const platform::Folder& folder,
                            const std::vector<RecordedResult>& results,
                            const std::vector<bool>& had_old) {
  std::string left;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (had_old[i]) left += removeIfThere(folder, results[i].backup);
  }
  return left;
}

Recovery recoverInterruptedRuns(const platform::Folder& folder,
                                const std::vector<std::filesystem::path>& result_names,
                                std::string_view own_token) {
  Recovery recovery;
  const std::string shown = quotedFileName(folder.shown()) + ": ";
  for (const std::filesystem::path& name : platform::fileNames(folder)) {
    const std::optional<std::string> token = scratch_names::tokenOfRecord(platform::pathText(name));
    if (!token || *token == own_token) continue;
    const platform::Descriptor file = platform::openUnlessHeld(folder, name);
    const int open_error = errno;
    const std::string record_path = platform::pathText(folder.pathOf(name));
    if (file < 0) {
      if (open_error != EBUSY && open_error != ENOENT) {  // held: its run still runs
        recovery.notes.push_back(shown + unreadable(record_path, open_error));
      }
      continue;
    }
    const std::optional<std::string> bytes = readAll(folder, file);
    const int read_error = errno;
    const Ended ended = bytes
                            ? endRun(folder, parseRecord(*bytes, *token, result_names), record_path)
                            : Ended{unreadable(record_path, read_error)};
    std::string note = ended.note;
    if (ended.record_done && !platform::removeFile(folder, name)) {
      const int error = errno;
      const std::string failure =
          filled(_("%s could not be removed (%s)"), {record_path, platform::describeError(error)});
      note = ended.only_the_record ? filled(_("warning: %s"), {failure})
                                   : filled(_("%s; but %s"), {note, failure});
    }
    folder.files().close(file);
    recovery.notes.push_back(shown + note);
    if (ended.blocks_placement) recovery.blocks_placement = ended.note;
  }
  return recovery;
}
