#include "results/interrupted_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "faulty_file_system.hpp"
#include "platform/platform.hpp"
#include "results/result_set.hpp"
#include "results/scratch_names.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

constexpr const char* kDead = "000000000000dead";
const std::vector<std::filesystem::path> kResults = {"a", "b"};

// The name that a short name of a test stands for: "a.new" and "a.old" are the dead run's
// temporary file and backup of "a", "record" its record; any other name is itself.
std::string nameOf(const std::string& short_name, std::string_view token = kDead) {
  if (short_name == "record") return scratch_names::recordName(token).string();
  const std::size_t dot = short_name.find('.');
  const std::string kind = dot == std::string::npos ? "" : short_name.substr(dot);
  const std::string result = short_name.substr(0, dot);
  if (kind == ".new") return scratch_names::temporaryName(token, result).string();
  if (kind == ".old") return scratch_names::backupName(token, result).string();
  return short_name;
}

std::string recordOf(const std::string& stage) {
  std::vector<RecordedResult> results;
  for (const auto& name : kResults) {
    results.push_back({name, nameOf(name.string() + ".new"), nameOf(name.string() + ".old")});
  }
  std::string record = recordHeader(results);
  if (stage == "header") return record;
  if (stage.starts_with("placing")) record += recordLine("placing\t" + stage.substr(8, 2));
  if (stage.ends_with("undo")) record += recordLine("undo");
  if (stage.ends_with("placed")) record += recordLine("placed");
  return record;
}

struct Outcome {
  std::string a, b;  // "-" for none
  std::string note;  // a part of the one note
};

// Sets up `files` ("record" is given as the stage its record had reached), recovers, and checks
// that the folder holds `expected` and nothing of the dead run.
void plant(const ScratchFolder& folder, const std::map<std::string, std::string>& files);

void expectRecovery(const std::string& what, const std::map<std::string, std::string>& files,
                    const Outcome& expected) {
  ScratchFolder folder;
  plant(folder, files);
  const Recovery recovery = recoverInterruptedRuns(platform::Folder(folder.path()), kResults, "");
  ASSERT_EQ(recovery.notes.size(), 1u) << what;
  EXPECT_NE(recovery.notes[0].find(expected.note), std::string::npos)
      << what << ": " << recovery.notes[0];
  EXPECT_FALSE(recovery.blocks_placement) << what;
  std::string listing;
  for (const auto& [name, content] : {std::pair{"a", expected.a}, std::pair{"b", expected.b}}) {
    if (content == "-") continue;
    EXPECT_EQ(readFile(folder / name), content) << what << ": " << name;
    listing += std::string(name) + " ";
  }
  EXPECT_EQ(folder.listing(), listing) << what;
}

struct PlacementState {
  std::string what;
  std::map<std::string, std::string> files;
  Outcome outcome;
};

// Every state a placement of a and b passes through, in order, with an old set and without, and
// what recovering it comes to.
std::vector<PlacementState> placementStates() {
  const Outcome old_set{"old", "old", "put back"}, new_set{"new", "new", "finished putting"},
      none{"-", "-", "put back"},
      all_in{"new", "new", "left by a run whose results were all in place"};
  return {
      {"killed as it wrote",
       {{"record", "header"}, {"a", "old"}, {"b", "old"}, {"a.new", "ne"}},
       {"old", "old", "removed the unfinished results"}},
      {"killed with all written",
       {{"record", "header"}, {"a", "old"}, {"b", "old"}, {"a.new", "new"}, {"b.new", "new"}},
       {"old", "old", "removed the unfinished results"}},
      {"placing recorded",
       {{"record", "placing 11"}, {"a", "old"}, {"b", "old"}, {"a.new", "new"}, {"b.new", "new"}},
       old_set},
      {"a kept",
       {{"record", "placing 11"},
        {"a.old", "old"},
        {"b", "old"},
        {"a.new", "new"},
        {"b.new", "new"}},
       old_set},
      {"a in",
       {{"record", "placing 11"}, {"a.old", "old"}, {"a", "new"}, {"b", "old"}, {"b.new", "new"}},
       old_set},
      {"b kept",
       {{"record", "placing 11"},
        {"a.old", "old"},
        {"a", "new"},
        {"b.old", "old"},
        {"b.new", "new"}},
       old_set},
      {"b in",
       {{"record", "placing 11"}, {"a.old", "old"}, {"a", "new"}, {"b.old", "old"}, {"b", "new"}},
       new_set},
      {"a's backup gone",
       {{"record", "placing 11"}, {"a", "new"}, {"b.old", "old"}, {"b", "new"}},
       new_set},
      {"all backups gone", {{"record", "placing 11"}, {"a", "new"}, {"b", "new"}}, all_in},
      {"undoing after all were in",
       {{"record", "placing 11 undo"},
        {"a.old", "old"},
        {"a", "new"},
        {"b.old", "old"},
        {"b", "new"}},
       old_set},
      {"undo cut short",
       {{"record", "placing 11 undo"}, {"a", "old"}, {"b.old", "old"}, {"b", "new"}},
       old_set},
      {"into an empty folder, nothing in",
       {{"record", "placing 00"}, {"a.new", "new"}, {"b.new", "new"}},
       none},
      {"into an empty folder, a in",
       {{"record", "placing 00"}, {"a", "new"}, {"b.new", "new"}},
       none},
      {"into an empty folder, all in",
       {{"record", "placing 00"}, {"a", "new"}, {"b", "new"}},
       all_in},
      {"an empty folder's undo cut short", {{"record", "placing 00 undo"}, {"b", "new"}}, none},
      {"in place, a backup left",
       {{"record", "placing 11 placed"}, {"a", "new"}, {"b.old", "old"}, {"b", "new"}},
       {"new", "new", "removed the old results' backups that an earlier run could not remove"}},
      {"b new, a old, a in",
       {{"record", "placing 10"}, {"a.old", "old"}, {"a", "new"}, {"b.new", "new"}},
       {"old", "-", "put back"}},
  };
}

void plant(const ScratchFolder& folder, const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) {
    writeFile(folder / nameOf(name), name == "record" ? recordOf(content) : content);
  }
}

TEST(RecoverInterruptedRuns, UndoesAPlacementCutShortAndFinishesOneWhoseLastResultIsIn) {
  for (const auto& state : placementStates())
    expectRecovery(state.what, state.files, state.outcome);
}

#ifndef _WIN32
// The results a and b, "-" for each that is missing, and whether nothing else is there.
std::string resultsIn(const ScratchFolder& folder) {
  std::string results, listing;
  for (const char* name : {"a", "b"}) {
    const bool there = std::filesystem::exists(folder / name);
    results += (there ? readFile(folder / name) : "-") + "|";
    if (there) listing += std::string(name) + " ";
  }
  return results + (folder.listing() == listing ? "" : "and more: " + folder.listing());
}

// A recovery whose first rename or first removal fails, in any state a placement passes
// through: the next recovery ends what it began, and the folder holds the set it comes to.
TEST(RecoverInterruptedRuns, ASecondFailureDuringARecoveryIsEndedByTheNext) {
  using testing_support::FileCall;
  for (const auto& state : placementStates()) {
    for (const FileCall failing : {FileCall::kRename, FileCall::kRemove}) {
      ScratchFolder folder;
      plant(folder, state.files);
      bool failed = false;
      testing_support::FaultyFileSystem files([&](FileCall call) {
        if (failed || call != failing) return 0;
        failed = true;
        return EIO;
      });
      recoverInterruptedRuns(platform::Folder(folder.path(), files), kResults, "");
      const Recovery next = recoverInterruptedRuns(platform::Folder(folder.path()), kResults, "");
      const std::string what = state.what + (failing == FileCall::kRename ? ", a rename failing"
                                                                          : ", a removal failing");
      EXPECT_FALSE(next.blocks_placement) << what;
      EXPECT_EQ(resultsIn(folder), state.outcome.a + "|" + state.outcome.b + "|") << what;
    }
  }
}

// A recovery killed at any of its calls, in any state a placement passes through, is ended by
// the next: the folder then holds the one set that recovery comes to, and nothing else.
TEST(RecoverInterruptedRuns, AKillAtAnyCallOfARecoveryIsEndedByTheNext) {
  int kills = 0;
  for (const auto& state : placementStates()) {
    const std::string expected = state.outcome.a + "|" + state.outcome.b + "|";
    for (int nth = 1;; ++nth) {
      ScratchFolder folder;
      plant(folder, state.files);
      const pid_t child = ::fork();
      if (child == 0) {
        int calls = 0;
        testing_support::FaultyFileSystem files([&](testing_support::FileCall) {
          if (++calls == nth) ::_exit(9);  // as SIGKILL would, with nothing cleaned up
          return 0;
        });
        recoverInterruptedRuns(platform::Folder(folder.path(), files), kResults, "");
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const bool killed = WEXITSTATUS(status) == 9;
      const platform::Folder open_folder(folder.path());
      const Recovery next = recoverInterruptedRuns(open_folder, kResults, "");
      EXPECT_FALSE(next.blocks_placement) << state.what << ", killed at call " << nth;
      EXPECT_EQ(resultsIn(folder), expected) << state.what << ", killed at call " << nth;
      // A success then stands, whatever recoveries come after it.
      ResultSet later(open_folder, kResults, false, nullptr);
      for (std::size_t i = 0; i < kResults.size(); ++i) later.file(i).write("later");
      later.place();
      recoverFolder(open_folder, kResults, nullptr);
      EXPECT_EQ(resultsIn(folder), "later|later|") << state.what << ", killed at call " << nth;
      if (!killed) break;
      ++kills;
    }
  }
  EXPECT_GT(kills, 100);
}
#endif

TEST(RecoverInterruptedRuns, TouchesNoFileItsRecordsDontList) {
  ScratchFolder folder;
  // A user's own files, named as scratch files of this or older versions might be.
  const std::vector<std::string> theirs = {"a.old-2024-06-01",
                                           "b.tmp-2024-draft",
                                           "a.tmp-1-0",
                                           "b.done-99999-0",
                                           nameOf("a.new"),
                                           nameOf("b.old", "ffffffffffffffff"),
                                           ".klasyfikator-draft.record"};
  for (const std::string& name : theirs) writeFile(folder / name, "mine");
  writeFile(folder / "a", "old");
  // A record that lists other files than this program makes is no one's to act on.
  const std::string foreign = scratch_names::recordName("ffffffffffffffff").string();
  writeFile(folder / foreign, recordHeader({{"a", "a.old-2024-06-01", "b.tmp-2024-draft"}}) +
                                  recordLine("placing\t1"));
  const std::string before = folder.listing();
  const Recovery recovery = recoverInterruptedRuns(platform::Folder(folder.path()), kResults, "");
  EXPECT_TRUE(recovery.notes.empty());
  ASSERT_EQ(recovery.left_alone.size(), 1u);
  EXPECT_NE(recovery.left_alone[0].find("left alone"), std::string::npos) << recovery.left_alone[0];
  EXPECT_EQ(folder.listing(), before);
  for (const std::string& name : theirs) EXPECT_EQ(readFile(folder / name), "mine") << name;
}

// What a record names is checked before it is touched: only a plain file of the record's owner
// is renamed into a result's place or removed; a record that isn't one is never followed.
TEST(RecoverInterruptedRuns, NeverFollowsARecordOrAFileItNamesThatIsNotWhatItsRunMade) {
  const auto subfolder = [](const ScratchFolder& folder, const std::string& name) {
    std::filesystem::create_directory(folder / nameOf(name));
  };
  struct Case {
    std::string what;
    std::string record;  // as recordOf() takes it, or the bytes themselves after "bytes:"
    std::function<void(const ScratchFolder&)> plant;
    std::string note;
    std::string listing;  // after a, b, which are "old"
  };
  std::vector<Case> cases = {
      {"a folder as a backup", "placing 11",
       [&](const ScratchFolder& folder) { subfolder(folder, "b.old"); },
       "is not a plain file of the run's user, so it was left alone", nameOf("b.old") + " "},
      {"a record naming no result",
       "bytes:" + recordHeader({}) + recordLine("placing\t"),
       {},
       "is not a record this program wrote",
       nameOf("record") + " "},
  };
#ifndef _WIN32  // where anyone may make a symbolic link
  const auto link = [](const ScratchFolder& folder, const std::string& name) {
    std::filesystem::create_symlink("/etc/passwd", folder / nameOf(name));
  };
  cases.push_back({"a link as a backup", "placing 11",
                   [&](const ScratchFolder& folder) { link(folder, "a.old"); },
                   "is not a plain file of the run's user, so it was left alone",
                   nameOf("a.old") + " "});
  cases.push_back({"a link as the record", "",
                   [&](const ScratchFolder& folder) { link(folder, "record"); },
                   "is not a plain file", nameOf("record") + " "});
#endif
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeFile(folder / "a", "old");
    writeFile(folder / "b", "old");
    if (c.record.starts_with("bytes:")) {
      writeFile(folder / nameOf("record"), c.record.substr(6));
    } else if (!c.record.empty()) {
      writeFile(folder / nameOf("record"), recordOf(c.record));
    }
    if (c.plant) c.plant(folder);
    const platform::Folder open_folder(folder.path());
    const Recovery recovery = recoverInterruptedRuns(open_folder, kResults, "");
    std::string told;
    for (const auto& note : recovery.notes) told += note + "\n";
    for (const auto& note : recovery.left_alone) told += note + "\n";
    EXPECT_NE(told.find(c.note), std::string::npos) << c.what << ": " << told;
    EXPECT_FALSE(recovery.blocks_placement) << c.what;
    EXPECT_EQ(readFile(folder / "a"), "old") << c.what;
    EXPECT_EQ(readFile(folder / "b"), "old") << c.what;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names) listing += name + " ";
    EXPECT_EQ(listing, c.listing + "a b ") << c.what;
    // Nothing more to say the next time, or the same again: never a run locked out.
    EXPECT_FALSE(recoverInterruptedRuns(open_folder, kResults, "").blocks_placement) << c.what;
  }
}

TEST(RecoverInterruptedRuns, LeavesTheRecordsOfRunsThatStillRun) {
  ScratchFolder scratch;
  const platform::Folder folder(scratch.path());
  RunRecord running(folder, kResults, false);
  writeFile(scratch / scratch_names::temporaryName(running.token(), "a").string(), "half");
  const std::string before = scratch.listing();
  EXPECT_TRUE(recoverInterruptedRuns(folder, kResults, "").notes.empty());
  EXPECT_EQ(scratch.listing(), before);
}

TEST(RecoverInterruptedRuns, RemovesARecordCutBeforeItsFirstLineAndNothingElse) {
  ScratchFolder folder;
  writeFile(folder / nameOf("record"), recordOf("header").substr(0, 20));
  writeFile(folder / nameOf("a.new"), "not listed by a whole line");
  const Recovery recovery = recoverInterruptedRuns(platform::Folder(folder.path()), kResults, "");
  ASSERT_EQ(recovery.notes.size(), 1u);
  EXPECT_NE(recovery.notes[0].find("killed before it wrote anything"), std::string::npos);
  EXPECT_EQ(folder.listing(), nameOf("a.new") + " ");
}

}  // namespace
