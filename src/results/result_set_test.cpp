#include "results/result_set.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "faulty_file_system.hpp"
#include "platform/platform.hpp"
#include "results/scratch_names.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using testing_support::FaultyFileSystem;
using testing_support::FileCall;
using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

const std::vector<std::filesystem::path> kNames = {"a.txt", "b.txt", "c.txt"};

// Writes `content` into each file of `set`.
void writeAll(ResultSet& set, const std::string& content) {
  for (std::size_t i = 0; i < kNames.size(); ++i) set.file(i).write(content);
}

void placeNew(const platform::Folder& folder, bool sync = false) {
  ResultSet set(folder, kNames, sync, nullptr);
  writeAll(set, "new");
  set.place();
}

TEST(ResultSet, ReplacesOldResultsAndCreatesNewOnes) {
  ScratchFolder scratch;
  writeFile(scratch / "b.txt", "old");
  for (const bool sync : {false, true}) {
    placeNew(platform::Folder(scratch.path()), sync);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(scratch / name), "new");
    EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ");
  }
}

TEST(ResultSet, ReplacesNoneWhenAnyResultIsAFolder) {
  for (const char* blocked : {"a.txt", "b.txt", "c.txt"}) {
    ScratchFolder scratch;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
    std::filesystem::remove(scratch / blocked);
    std::filesystem::create_directory(scratch / blocked);
    try {
      placeNew(platform::Folder(scratch.path()));
      ADD_FAILURE() << "replaced a folder: " << blocked;
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), (scratch / blocked).string() + ": Is a directory");
    }
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      if (name != std::string(blocked)) {
        EXPECT_EQ(readFile(scratch / name), "old") << name;
      }
    }
    EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ") << blocked;
  }
}

TEST(ResultSet, TheLaterOfTwoSetsForTheSameResultsWins) {
  ScratchFolder scratch;
  const platform::Folder folder(scratch.path());
  ResultSet first(folder, kNames, false, nullptr);
  ResultSet second(folder, kNames, false, nullptr);
  writeAll(first, "first");
  writeAll(second, "second");
  first.place();
  second.place();
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    EXPECT_EQ(readFile(scratch / name), "second");
  EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ");
}

// Renames through a file system that, once armed, fails the `chosen`th (counted from 0), or
// every one from it on, as a failing disk might.
class FailingRenames {
 public:
  FailingRenames(int chosen, bool every_one_after)
      : files_([this, chosen, every_one_after](FileCall call) {
          if (!armed_ || call != FileCall::kRename) return 0;
          const int seen = seen_++;
          return seen == chosen || (every_one_after && seen > chosen) ? EIO : 0;
        }) {}

  platform::FileSystem& files() { return files_; }
  void arm() { armed_ = true; }

 private:
  bool armed_ = false;
  int seen_ = 0;
  FaultyFileSystem files_;
};

TEST(ResultSet, PutsTheOldResultsBackWhenARenameFailsAtAnyStep) {
  // Old a and c, no b: the placement's renames are a to its backup, a's new one in, b's new one
  // in, c to its backup, c's new one in.
  for (int failing = 0; failing < 5; ++failing) {
    ScratchFolder scratch;
    writeFile(scratch / "a.txt", "old");
    writeFile(scratch / "c.txt", "old");
    {
      FailingRenames renames(failing, false);
      const platform::Folder folder(scratch.path(), renames.files());
      ResultSet set(folder, kNames, false, nullptr);
      writeAll(set, "new");
      renames.arm();
      EXPECT_THROW(set.place(), FileError) << failing;
    }
    EXPECT_EQ(readFile(scratch / "a.txt"), "old") << failing;
    EXPECT_EQ(readFile(scratch / "c.txt"), "old") << failing;
    EXPECT_EQ(scratch.listing(), "a.txt c.txt ") << failing;
  }
}

TEST(ResultSet, KeepsTheOldResultsItCouldNotPutBackAndTheNextRunPutsThemBack) {
  ScratchFolder scratch;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
  std::string message;
  std::string token;
  {
    FailingRenames renames(2, true);  // a kept, a's new one in, then every rename fails
    const platform::Folder folder(scratch.path(), renames.files());
    ResultSet set(folder, kNames, false, nullptr);
    writeAll(set, "new");
    renames.arm();
    try {
      set.place();
    } catch (const FileError& error) {
      message = error.what();
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    const auto found = scratch_names::tokenOfRecord(entry.path().filename().string());
    if (found) token = *found;
  }
  ASSERT_FALSE(token.empty()) << scratch.listing();
  const std::filesystem::path backup = scratch / scratch_names::backupName(token, "a.txt").string();
  EXPECT_EQ(readFile(scratch / "a.txt"), "new");
  EXPECT_EQ(readFile(backup), "old");
  EXPECT_NE(message.find("the old a.txt is kept as " + backup.string()), std::string::npos)
      << message;
  EXPECT_NE(message.find("the next run puts them back"), std::string::npos) << message;
  // The next run begins by putting the old results back.
  recoverFolder(platform::Folder(scratch.path()), kNames, nullptr);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(scratch / name), "old");
  EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ");
}

TEST(ResultSet, RecoversWhatARunKilledMeanwhileLeftBeforeItPlacesItsOwn) {
  ScratchFolder scratch;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
  const platform::Folder folder(scratch.path());
  ResultSet later(folder, kNames, false, nullptr);
  writeAll(later, "later");
  {
    // A run that began after it, killed as it put its results in place: a.txt is in.
    RunRecord killed(folder, kNames, false);
    killed.recordPlacing({true, true, true});
    std::filesystem::rename(scratch / "a.txt",
                            scratch / scratch_names::backupName(killed.token(), "a.txt").string());
    writeFile(scratch / "a.txt", "killed");
    for (const char* name : {"b.txt", "c.txt"}) {
      writeFile(scratch / scratch_names::temporaryName(killed.token(), name).string(), "killed");
    }
    killed.leaveForTheNextRun();
  }
  later.place();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(scratch / name), "later");
  EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ");
}

// Every rename of a placement is made with interruptions held off: a signal between two would
// leave a mix.
TEST(ResultSet, PutsItsResultsInPlaceWithInterruptionsHeldOff) {
  struct Watching final : platform::FileSystemWrapper {
    Watching() : FileSystemWrapper(platform::systemFileSystem()) {}
    void holdOffInterruptions() override {
      held = true;
      FileSystemWrapper::holdOffInterruptions();
    }
    void letInterruptionsIn() override {
      FileSystemWrapper::letInterruptionsIn();
      held = false;
    }
    bool renameReplacing(const platform::Folder& folder, const std::filesystem::path& from,
                         const std::filesystem::path& to) override {
      ++renames;
      renames_let_in += held ? 0 : 1;
      return FileSystemWrapper::renameReplacing(folder, from, to);
    }
    bool held = false;
    int renames = 0, renames_let_in = 0;
  } files;
  ScratchFolder scratch;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
  placeNew(platform::Folder(scratch.path(), files));
  EXPECT_EQ(files.renames, 6);
  EXPECT_EQ(files.renames_let_in, 0);
  EXPECT_FALSE(files.held);
}

// A failed run whose temporary file can't be removed leaves it listed in its record, so that the
// next run removes it: nothing is left that no record lists.
TEST(ResultSet, ATemporaryFileThatCantBeRemovedIsLeftForTheNextRun) {
  ScratchFolder scratch;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
  bool failing = false;
  FaultyFileSystem files([&](FileCall call) {
    if (!failing || (call != FileCall::kWrite && call != FileCall::kRemove)) return 0;
    if (call == FileCall::kRemove) failing = false;  // the first removal alone
    return EIO;
  });
  {
    const platform::Folder folder(scratch.path(), files);
    ResultSet set(folder, kNames, false, nullptr);
    failing = true;
    EXPECT_THROW(set.file(0).write("new"), FileError);
  }
  EXPECT_NE(scratch.listing().find(".record"), std::string::npos) << scratch.listing();
  recoverFolder(platform::Folder(scratch.path()), kNames, nullptr);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(scratch / name), "old");
  EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ");
}

// A killed run's old results that can't be put back hold the placement back: a new set on top
// would mix with them, and the next run would put the old ones back over it.
TEST(ResultSet, PlacesNothingOverAKilledRunsResultsThatCouldNotBePutBack) {
  ScratchFolder scratch;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
  {
    // Killed as it put its results in place: a.txt is in, its old version kept.
    const platform::Folder folder(scratch.path());
    RunRecord killed(folder, kNames, false);
    killed.recordPlacing({true, true, true});
    std::filesystem::rename(scratch / "a.txt",
                            scratch / scratch_names::backupName(killed.token(), "a.txt").string());
    writeFile(scratch / "a.txt", "killed");
    writeFile(scratch / scratch_names::temporaryName(killed.token(), "c.txt").string(), "killed");
    killed.leaveForTheNextRun();
  }
  bool renames_fail = false;  // the first after it is set: the one that puts a.txt back
  FaultyFileSystem files([&](FileCall call) {
    if (!renames_fail || call != FileCall::kRename) return 0;
    renames_fail = false;
    return EIO;
  });
  const platform::Folder folder(scratch.path(), files);
  {
    ResultSet set(folder, kNames, false, nullptr);
    writeAll(set, "new");
    renames_fail = true;
    EXPECT_THROW(set.place(), FileError);
  }
  EXPECT_EQ(readFile(scratch / "a.txt"), "killed");
  EXPECT_EQ(readFile(scratch / "b.txt"), "old");
  placeNew(folder);  // which puts the old one back first
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(scratch / name), "new");
  EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ");
}

#ifndef _WIN32
// A placement whose call fails, and which is killed at any call after while it puts the old
// results back: the next run finds the old set whole, or the new one, and nothing else.
TEST(ResultSet, AFailedPlacementKilledWhileItUndoesIsUndoneByTheNextRun) {
  for (const bool sync : {false, true}) {
    int calls_of_a_run = 0;
    {
      ScratchFolder scratch;
      for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
      FaultyFileSystem counting([&](FileCall) { return ++calls_of_a_run, 0; });
      placeNew(platform::Folder(scratch.path(), counting), sync);
    }
    for (int failing = 1; failing <= calls_of_a_run; ++failing) {
      for (int after = 1; after <= 8; ++after) {
        ScratchFolder scratch;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(scratch / name, "old");
        const pid_t child = ::fork();
        if (child == 0) {
          int calls = 0;
          FaultyFileSystem files([&](FileCall) {
            if (++calls == failing + after) ::_exit(9);  // as SIGKILL would
            return calls == failing ? EIO : 0;
          });
          try {
            placeNew(platform::Folder(scratch.path(), files), sync);
          } catch (const FileError&) {
          }
          ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        recoverFolder(platform::Folder(scratch.path()), kNames, nullptr);
        std::string set;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) set += readFile(scratch / name) + "|";
        const std::string what = (sync ? "--sync, call " : "call ") + std::to_string(failing) +
                                 " failing, killed " + std::to_string(after) + " calls after";
        EXPECT_TRUE(set == "old|old|old|" || set == "new|new|new|") << what << ": " << set;
        EXPECT_EQ(scratch.listing(), "a.txt b.txt c.txt ") << what;
      }
    }
  }
}

// (Windows keeps an open folder from being renamed.)
TEST(ResultSet, FinishesInTheFolderItBeganInThoughItWasRenamed) {
  ScratchFolder scratch;
  std::filesystem::create_directory(scratch / "out");
  writeFile(scratch / "out" / "a.txt", "old");
  {
    const platform::Folder folder(scratch / "out");
    ResultSet set(folder, {"a.txt", "b.txt"}, true, nullptr);
    set.file(0).write("new");
    std::filesystem::rename(scratch / "out", scratch / "moved");
    std::filesystem::create_directory(scratch / "out");  // a stranger in its old place
    set.place();
  }
  EXPECT_EQ(readFile(scratch / "moved" / "a.txt"), "new");
  EXPECT_EQ(readFile(scratch / "moved" / "b.txt"), "");
  EXPECT_EQ(scratch.listing(), "moved moved/a.txt moved/b.txt out ");
}
#endif

}  // namespace
