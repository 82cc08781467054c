#include "result_set.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "platform.hpp"
#include "test_support.hpp"

namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

// Three results in one folder, written and closed, ready to be put in place.
struct ThreeResults {
  explicit ThreeResults(const ScratchFolder& folder, const std::string& content) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      files.push_back(std::make_unique<ResultFile>(folder / name));
      files.back()->write(content);
      files.back()->close(false);
    }
  }
  void place(const ScratchFolder& folder, bool sync = false) {
    placeTogether({files[0].get(), files[1].get(), files[2].get()}, folder.path(), sync);
  }
  std::vector<std::unique_ptr<ResultFile>> files;
};

TEST(PlaceTogether, ReplacesOldResultsAndCreatesNewOnes) {
  ScratchFolder folder;
  writeFile(folder / "b.txt", "old");
  {
    ThreeResults results(folder, "new");
    results.place(folder, true);
  }
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(folder / name), "new");
  EXPECT_EQ(folder.listing(), "a.txt b.txt c.txt ");
}

TEST(PlaceTogether, ReplacesNoneWhenAnyResultIsAFolder) {
  for (const char* blocked : {"a.txt", "b.txt", "c.txt"}) {
    ScratchFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(folder / name, "old");
    std::filesystem::remove(folder / blocked);
    std::filesystem::create_directory(folder / blocked);
    try {
      ThreeResults results(folder, "new");
      results.place(folder);
      ADD_FAILURE() << "replaced a folder: " << blocked;
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), (folder / blocked).string() + ": Is a directory");
    }
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      if (name != std::string(blocked)) {
        EXPECT_EQ(readFile(folder / name), "old") << name;
      }
    }
    EXPECT_EQ(folder.listing(), "a.txt b.txt c.txt ") << blocked;
  }
}

TEST(PlaceTogether, TheLaterOfTwoSetsForTheSameResultsWins) {
  ScratchFolder folder;
  ThreeResults first(folder, "first");
  ThreeResults second(folder, "second");
  first.place(folder);
  second.place(folder);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(folder / name), "second");
  EXPECT_EQ(folder.listing(), "a.txt b.txt c.txt ");
}

// Lets the first rename go ahead and fails every later one, as a failing disk might.
std::atomic<int> renames_seen{0};
int failRenamesAfterTheFirst(platform::Call call) {
  if (call != platform::Call::kRename) return 0;
  return renames_seen.fetch_add(1) == 0 ? 0 : EIO;
}

TEST(PlaceTogether, KeepsTheOldResultsItCouldNotPutBackAndSaysWhere) {
  ScratchFolder folder;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(folder / name, "old");
  ThreeResults results(folder, "new");
  renames_seen = 0;
  platform::setFaultInjector(failRenamesAfterTheFirst);
  std::string message;
  try {
    results.place(folder);
  } catch (const FileError& error) {
    message = error.what();
  }
  platform::setFaultInjector(nullptr);
  // a.txt was replaced and could not be put back: its old version lives on under its second
  // name, which the message gives.
  EXPECT_EQ(readFile(folder / "a.txt"), "new");
  const std::filesystem::path backup = siblingName(folder / "a.txt", "old", 0);
  EXPECT_EQ(readFile(backup), "old");
  EXPECT_NE(message.find("the old a.txt is kept as " + backup.string()), std::string::npos)
      << message;
  EXPECT_EQ(readFile(folder / "b.txt"), "old");
  EXPECT_EQ(readFile(folder / "c.txt"), "old");
}

}  // namespace
