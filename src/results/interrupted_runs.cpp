#include "results/interrupted_runs.hpp"

#include <cerrno>

#include "results/scratch_names.hpp"
#include "text/display_text.hpp"
#include "text/translation.hpp"

namespace {

// How many warnings of files that only look like records are told one by one.
constexpr std::size_t kMostLeftAloneTold = 10;

// Whose files a step may touch: for recovery, the plain files of the user who owns the record,
// which its run could have made, never a link, a folder or another user's file; for the run
// itself (no owner given), whatever it moved there.
using Owner = std::optional<unsigned>;

enum class Standing { kAbsent, kTheRuns, kNotTheRuns };

Standing standingOf(const platform::Folder& folder, const std::filesystem::path& name,
                    Owner owner) {
  const platform::FileStatus status = folder.files().fileStatus(folder, name);
  if (status.error != 0) return Standing::kNotTheRuns;  // not to be touched unseen
  if (!status.exists) return Standing::kAbsent;
  if (!owner) return Standing::kTheRuns;
  return status.is_regular && status.owner == *owner ? Standing::kTheRuns : Standing::kNotTheRuns;
}

// What a step of recovery left: steps that failed (for the next run to try again) and files it
// would not touch (which no run will), each as "; ..." clauses.
struct Left {
  std::string failed;
  std::string refused;

  bool empty() const { return failed.empty() && refused.empty(); }
  std::string all() const { return failed + refused; }
  void add(const Left& more) {
    failed += more.failed;
    refused += more.refused;
  }
};

Left refusal(const platform::Folder& folder, const std::filesystem::path& name) {
  return {{},
          filled(_("; %s is not a plain file of the run's user, so it was left alone"),
                 {platform::pathText(folder.pathOf(name))})};
}

// Removes `name` from `folder` when it is there and the run's; says what stays.
Left removeIfTheRuns(const platform::Folder& folder, const std::filesystem::path& name,
                     Owner owner) {
  switch (standingOf(folder, name, owner)) {
    case Standing::kAbsent:
      return {};
    case Standing::kNotTheRuns:
      return refusal(folder, name);
    case Standing::kTheRuns:
      break;
  }
  if (folder.files().removeFile(folder, name) || errno == ENOENT) return {};
  const int error = errno;
  return {filled(_("; %s could not be removed (%s)"),
                 {platform::pathText(folder.pathOf(name)), platform::describeError(error)}),
          {}};
}

// Removes the temporary files of `results` that are there, in order, so the last result's goes
// last; stops at one that fails to go, so that the last stays while any other does.
Left removeTemporaries(const platform::Folder& folder, const std::vector<RecordedResult>& results,
                       Owner owner) {
  Left left;
  for (const RecordedResult& names : results) {
    left.add(removeIfTheRuns(folder, names.temporary, owner));
    if (!left.failed.empty()) break;
  }
  return left;
}

// Puts the backup of one old result back in its place, unless a file not the run's is in the way.
Left putBack(const platform::Folder& folder, const RecordedResult& names, Owner owner) {
  switch (standingOf(folder, names.backup, owner)) {
    case Standing::kAbsent:  // never moved aside, or put back already
      return {};
    case Standing::kNotTheRuns:
      return refusal(folder, names.backup);
    case Standing::kTheRuns:
      break;
  }
  if (standingOf(folder, names.result, owner) == Standing::kNotTheRuns) {
    return refusal(folder, names.result);  // not the new result the run put there
  }
  if (folder.files().renameReplacing(folder, names.backup, names.result)) {
    folder.files().hideInExplorer(folder, names.result, false);
    return {};
  }
  const int error = errno;
  return {filled(_("; the old %s is kept as %s (%s)"),
                 {platform::pathText(names.result), platform::pathText(folder.pathOf(names.backup)),
                  platform::describeError(error)}),
          {}};
}

Left undo(const platform::Folder& folder, const std::vector<RecordedResult>& results,
          const std::vector<bool>& had_old, Owner owner) {
  Left left;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const RecordedResult& names = results[i];
    if (had_old[i]) {
      left.add(putBack(folder, names, owner));
    } else if (standingOf(folder, names.temporary, owner) != Standing::kTheRuns) {
      left.add(removeIfTheRuns(folder, names.result, owner));  // it had put its new one in place
    }
  }
  if (!left.empty()) return left;
  // The last result's temporary file goes last: while it is there, a repeat undoes.
  return removeTemporaries(folder, results, owner);
}

Left finish(const platform::Folder& folder, const std::vector<RecordedResult>& results,
            const std::vector<bool>& had_old, Owner owner) {
  Left left;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (had_old[i]) left.add(removeIfTheRuns(folder, results[i].backup, owner));
  }
  return left;
}

// Whether a backup of any of `results` is there.
bool anyBackupThere(const platform::Folder& folder, const std::vector<RecordedResult>& results) {
  for (const RecordedResult& names : results) {
    if (standingOf(folder, names.backup, std::nullopt) != Standing::kAbsent) return true;
  }
  return false;
}

// How a run's placement is to end, as far as its record and its files tell (the table of states
// in run_record.hpp).
enum class Ending { kDiscard, kUndo, kFinish, kRemoveBackups };

Ending endingOf(const platform::Folder& folder, const RecordContents& record, Owner owner) {
  if (!record.had_old) return Ending::kDiscard;  // it never began to put its results in place
  if (record.placed) return Ending::kRemoveBackups;
  if (record.undo ||
      standingOf(folder, record.results.back().temporary, owner) == Standing::kTheRuns) {
    return Ending::kUndo;
  }
  return Ending::kFinish;  // its last new result had gone in
}

// What ending one record came to.
struct Ended {
  std::string note;          // without the folder's name
  bool record_done = false;  // nothing it lists is left to do: the record may go
  bool blocks_placement = false;
  bool only_the_record = false;  // the note is about removing the record alone
  bool left_alone = false;       // one of the files that only look like records
};

// A record left alone, with the warning that says why.
Ended leftAlone(std::string warning) { return {.note = std::move(warning), .left_alone = true}; }

// A record left alone that holds placement back, with the warning that says why.
Ended holdsBack(std::string warning) {
  return {.note = std::move(warning), .blocks_placement = true, .left_alone = true};
}

// A record with nothing left to do but its own removal, which `note` tells.
Ended onlyTheRecord(std::string note) {
  return {.note = std::move(note), .record_done = true, .only_the_record = true};
}

// What an ending comes to that left `left`: the note `done` when nothing is left, else `warning`
// and then `clauses`, what is left; a step that failed keeps the record for the next run to try
// again, and a failed undo holds placement back.
Ended endedAs(const Left& left, const std::string& clauses, const char* done, const char* warning,
              bool undoing) {
  if (left.empty()) return {.note = done, .record_done = true};
  const bool again = !left.failed.empty();
  return {.note = warning + clauses + (again ? _("; the next run tries again") : ""),
          .record_done = !again,
          .blocks_placement = undoing && again};
}

// Ends the placement of the run whose record, of the user `owner`, says `record`, as the table
// of states in run_record.hpp says.
Ended endPlacement(const platform::Folder& folder, const RecordContents& record,
                   const std::string& record_path, Owner owner) {
  switch (endingOf(folder, record, owner)) {
    case Ending::kDiscard: {
      const Left left = removeTemporaries(folder, record.results, owner);
      return endedAs(left, left.all(), _("note: removed the unfinished results of a killed run"),
                     _("warning: could not remove all the files of a killed run"), false);
    }
    case Ending::kUndo: {
      const Left left = undo(folder, record.results, *record.had_old, owner);
      return endedAs(
          left, left.all(),
          _("note: put back the old results that a killed run had begun to replace"),
          _("warning: could not put back all the old results that a killed run had replaced"),
          true);
    }
    case Ending::kFinish: {
      if (!anyBackupThere(folder, record.results)) {
        return onlyTheRecord(filled(
            _("note: removed %s, left by a run whose results were all in place"), {record_path}));
      }
      const Left left = finish(folder, record.results, *record.had_old, owner);
      return endedAs(left, left.empty() ? "" : left.all().substr(1),  // "but X could not ..."
                     _("note: finished putting in place the results of a killed run"),
                     _("warning: finished putting in place the results of a killed run, but"),
                     false);
    }
    case Ending::kRemoveBackups: {
      const Left left = finish(folder, record.results, *record.had_old, owner);
      return endedAs(
          left, left.all(),
          _("note: removed the old results' backups that an earlier run could not remove"),
          _("warning: could not remove all the old results' backups that an earlier run left"),
          false);
    }
  }
  return {};
}

// Ends the run whose record, of the user `owner`, holds `parsed`.
Ended endRun(const platform::Folder& folder, const ParsedRecord& parsed,
             const std::string& record_path, Owner owner) {
  switch (parsed.kind) {
    case ParsedRecord::Kind::kCut:
      return onlyTheRecord(filled(
          _("note: removed %s, left by a run killed before it wrote anything"), {record_path}));
    case ParsedRecord::Kind::kForeign:
      return leftAlone(
          filled(_("warning: %s is not a record this program wrote; left alone"), {record_path}));
    case ParsedRecord::Kind::kUsable:
      break;
  }
  return endPlacement(folder, parsed.contents, record_path, owner);
}

// Returns "user 1001 (ala)", or "user 1001" where the system knows no name.
std::string userText(unsigned user) {
  const std::optional<std::string> name = platform::userName(user);
  return name ? filled(_("user %s (%s)"), {std::to_string(user), *name})
              : filled(_("user %s"), {std::to_string(user)});
}

// Whether what a run of the user `owner` with `token` left may concern the results: that user
// owns one of them, or a temporary file or a backup of the token.
bool mayConcernTheResults(const platform::Folder& folder, std::string_view token,
                          const std::vector<std::filesystem::path>& result_names, unsigned owner) {
  for (const std::filesystem::path& result : result_names) {
    for (const auto& name : {result, scratch_names::temporaryName(token, result),
                             scratch_names::backupName(token, result)}) {
      const platform::FileStatus status = folder.files().fileStatus(folder, name);
      if (status.exists && status.owner == owner) return true;
    }
  }
  return false;
}

// Judges a record that this run can't act on, of the user `owner`, for the reason `why`: it holds
// the results back when it may concern them, and is otherwise left alone.
Ended notActedOn(const platform::Folder& folder, std::string_view token,
                 const std::vector<std::filesystem::path>& result_names, unsigned owner,
                 const std::string& why) {
  if (!mayConcernTheResults(folder, token, result_names, owner)) {
    return leftAlone(
        filled(_("warning: %s; it concerns no result here, so it was left alone"), {why}));
  }
  return holdsBack(filled(_("warning: %s; its run was killed while writing here and left files "
                            "behind; only the next run of %s into this folder can finish it"),
                          {why, userText(owner)}));
}

// Returns the bytes of the open file `file`, at most `most` of them, or nothing when they can't
// be read.
std::optional<std::string> readAtMost(const platform::Folder& folder, platform::Descriptor file,
                                      std::size_t most) {
  std::string bytes;
  char buffer[4096];
  while (bytes.size() <= most) {
    const long count = folder.files().readSome(file, buffer, sizeof buffer);
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

// Ends the run whose record, open as `file` and of the user `owner`, is a plain file at
// `record_path`, unless another run holds it; nothing when there is nothing to tell.
std::optional<Ended> endOpenedRecord(const platform::Folder& folder, platform::Descriptor file,
                                     const std::string& record_path, const std::string& token,
                                     const std::vector<std::filesystem::path>& result_names,
                                     unsigned owner) {
  // What was opened is judged, not what stood at the name a moment before.
  const platform::FileStatus opened = folder.files().statusOf(file);
  if (!opened.is_regular || opened.owner != owner) {
    return leftAlone(filled(_("warning: %s is not a plain file; left alone"), {record_path}));
  }
  if (opened.size > kMostRecordBytes) {
    return leftAlone(filled(_("warning: %s is too large to be a record (%s bytes); left alone"),
                            {record_path, std::to_string(opened.size)}));
  }
  const bool held = !folder.files().holdUnlessHeld(file);
  const std::optional<std::string> bytes = readAtMost(folder, file, kMostRecordBytes);
  if (!bytes) {
    const int error = errno;
    return notActedOn(
        folder, token, result_names, owner,
        filled(_("%s can't be read (%s)"), {record_path, platform::describeError(error)}));
  }
  const ParsedRecord parsed = parseRecord(*bytes, token, result_names);
  // Under the folder's lock a running run never has a placement begun: what holds a record that
  // says it has is not that run.
  const bool placing = parsed.kind == ParsedRecord::Kind::kUsable && parsed.contents.had_old;
  if (held && !placing) return std::nullopt;
  return endRun(folder, parsed, record_path, owner);
}

// Reads the record `name` of the run `token`, unless another run holds it, and ends that run;
// nothing when there is nothing to tell.
std::optional<Ended> endRecordedRun(const platform::Folder& folder,
                                    const std::filesystem::path& name, const std::string& token,
                                    const std::vector<std::filesystem::path>& result_names) {
  const std::string record_path = platform::pathText(folder.pathOf(name));
  const platform::FileStatus found = folder.files().fileStatus(folder, name);
  if (found.error != 0) {
    return holdsBack(filled(_("warning: %s can't be read (%s); no results are put in place "
                              "until it can be"),
                            {record_path, platform::describeError(found.error)}));
  }
  if (!found.exists) return std::nullopt;
  if (!found.is_regular) {
    return leftAlone(filled(_("warning: %s is not a plain file; left alone"), {record_path}));
  }
  if (found.owner != platform::currentUser()) {
    return notActedOn(folder, token, result_names, found.owner,
                      filled(_("%s is the record of %s"), {record_path, userText(found.owner)}));
  }
  const platform::Descriptor file = folder.files().openWithoutFollowing(folder, name);
  if (file < 0) {
    const int error = errno;
    if (error == ENOENT || error == EBUSY) return std::nullopt;  // gone, or held on Windows
    return notActedOn(
        folder, token, result_names, found.owner,
        filled(_("%s can't be read (%s)"), {record_path, platform::describeError(error)}));
  }
  std::optional<Ended> ended =
      endOpenedRecord(folder, file, record_path, token, result_names, found.owner);
  if (ended && ended->record_done && !folder.files().removeFile(folder, name)) {
    const int error = errno;
    const std::string failure =
        filled(_("%s could not be removed (%s)"), {record_path, platform::describeError(error)});
    ended->note = ended->only_the_record ? filled(_("warning: %s"), {failure})
                                         : filled(_("%s; but %s"), {ended->note, failure});
  }
  folder.files().close(file);
  return ended;
}

}  // namespace

std::string undoPlacement(const platform::Folder& folder,
                          const std::vector<RecordedResult>& results,
                          const std::vector<bool>& had_old) {
  return undo(folder, results, had_old, std::nullopt).all();
}

std::string finishPlacement(const platform::Folder& folder,
                            const std::vector<RecordedResult>& results,
                            const std::vector<bool>& had_old) {
  return finish(folder, results, had_old, std::nullopt).all();
}

Recovery recoverInterruptedRuns(const platform::Folder& folder,
                                const std::vector<std::filesystem::path>& result_names,
                                std::string_view own_token) {
  Recovery recovery;
  const std::string shown = quotedFileName(folder.shown()) + ": ";
  std::size_t left_alone = 0;
  for (const std::filesystem::path& name : folder.files().fileNames(folder)) {
    const std::optional<std::string> token = scratch_names::tokenOfRecord(platform::pathText(name));
    if (!token || *token == own_token) continue;
    const std::optional<Ended> ended = endRecordedRun(folder, name, *token, result_names);
    if (!ended) continue;
    if (ended->blocks_placement) recovery.blocks_placement = ended->note;
    if (!ended->left_alone) {
      recovery.notes.push_back(shown + ended->note);
    } else if (ended->blocks_placement) {
      recovery.left_alone.insert(recovery.left_alone.begin(), shown + ended->note);
    } else if (++left_alone <= kMostLeftAloneTold) {
      recovery.left_alone.push_back(shown + ended->note);
    }
  }
  if (left_alone > kMostLeftAloneTold) {
    recovery.left_alone.push_back(shown +
                                  countOf("warning: %s more file named as a record was left alone",
                                          "warning: %s more files named as records were left alone",
                                          left_alone - kMostLeftAloneTold));
  }
  return recovery;
}
