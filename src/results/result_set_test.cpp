#include "results/result_set.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/platform.hpp"
#include "results/scratch_names.hpp"
#include "test_support.hpp"

namespace {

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

// Fail the `chosen`th rename (counted from 0), or every one from it on, as a failing disk might.
std::atomic<int> renames_seen{0};
std::atomic<int> chosen_rename{0};
int failTheChosenRename(platform::Call call) {
  if (call != platform::Call::kRename) return 0;
  return renames_seen.fetch_add(1) == chosen_rename ? EIO : 0;
}
int failRenamesFromTheChosenOne(platform::Call call) {
  if (call != platform::Call::kRename) return 0;
  return renames_seen.fetch_add(1) < chosen_rename ? 0 : EIO;
}

TEST(ResultSet, PutsTheOldResultsBackWhenARenameFailsAtAnyStep) {
  // Old a and c, no b: the placement's renames are a to its backup, a's new one in, b's new one
  // in, c to its backup, c's new one in.
  for (int failing = 0; failing < 5; ++failing) {
    ScratchFolder scratch;
    writeFile(scratch / "a.txt", "old");
    writeFile(scratch / "c.txt", "old");
    {
      const platform::Folder folder(scratch.path());
      ResultSet set(folder, kNames, false, nullptr);
      writeAll(set, "new");
      renames_seen = 0;
      chosen_rename = failing;
      platform::setFaultInjector(failTheChosenRename);
      EXPECT_THROW(set.place(), FileError) << failing;
      platform::setFaultInjector(nullptr);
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
    const platform::Folder folder(scratch.path());
    ResultSet set(folder, kNames, false, nullptr);
    writeAll(set, "new");
    renames_seen = 0;
    chosen_rename = 2;  // a kept, a's new one in, then every rename fails
    platform::setFaultInjector(failRenamesFromTheChosenOne);
    try {
      set.place();
    } catch (const FileError& error) {
      message = error.what();
    }
    platform::setFaultInjector(nullptr);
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

#ifndef _WIN32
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
