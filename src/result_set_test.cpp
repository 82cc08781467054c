/*
 * Puts sets of results in place with placeTogether() and checks that a folder ends up with all the
 * new ones or keeps the old. ThreeResults prepares a written and closed set, so that a test has
 * just to arrange the folder, call place() and look at what is left. The listings also show that
 * no temporary file, second name or mark stays behind. Failures come from a folder standing in a
 * result's place and from a fault injector that makes renames fail.
 */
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
  explicit ThreeResults(const ScratchFolder& scratch, const std::string& content)
      : folder(scratch.path()) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      files.push_back(std::make_unique<ResultFile>(folder, name));
      files.back()->write(content);
      files.back()->close(false);
    }
  }
  void place(bool sync = false) {
    placeTogether({files[0].get(), files[1].get(), files[2].get()}, folder, sync, nullptr);
  }
  // Declared before the files, so that it is made first and destroyed after them; they work in it
  // until their destructors have run.
  platform::Folder folder;
  // Held by pointer because a ResultFile can be neither copied nor moved, which a vector needs
  // when it grows.
  std::vector<std::unique_ptr<ResultFile>> files;
};

TEST(PlaceTogether, ReplacesOldResultsAndCreatesNewOnes) {
  ScratchFolder folder;
  // With b.txt alone present, one call has to replace an old result and create two that have no
  // second name to keep.
  writeFile(folder / "b.txt", "old");
  {
    ThreeResults results(folder, "new");
    results.place(true);
  }
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(folder / name), "new");
  EXPECT_EQ(folder.listing(), "a.txt b.txt c.txt ");
}

// Each position is tried because the refusal must come before the first rename. When c.txt is the
// folder, a.txt and b.txt already have second names, which OldResults drops as the error passes
// through.
TEST(PlaceTogether, ReplacesNoneWhenAnyResultIsAFolder) {
  for (const char* blocked : {"a.txt", "b.txt", "c.txt"}) {
    ScratchFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(folder / name, "old");
    std::filesystem::remove(folder / blocked);
    std::filesystem::create_directory(folder / blocked);
    try {
      ThreeResults results(folder, "new");
      results.place();
      ADD_FAILURE() << "replaced a folder: " << blocked;
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), (folder / blocked).string() + ": Is a directory");
    }
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      // Made a string so that the texts are compared, not the pointers.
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
  // Made while the first set's temporary files still exist, so its names must differ from theirs;
  // the order of the place() calls then decides which content stays.
  ThreeResults second(folder, "second");
  first.place();
  second.place();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(readFile(folder / name), "second");
  EXPECT_EQ(folder.listing(), "a.txt b.txt c.txt ");
}

// Lets the first rename go ahead and fails every later one, as a failing disk might.
std::atomic<int> renames_seen{0};
// Returning 0 lets a call go ahead, and an error number makes it fail. fetch_add() gives the count
// before adding, so the first rename sees 0 and passes, while the second sees 1 and gets EIO.
int failRenamesAfterTheFirst(platform::Call call) {
  if (call != platform::Call::kRename) return 0;
  return renames_seen.fetch_add(1) == 0 ? 0 : EIO;
}

// The rename of a.txt passes and that of b.txt fails; restore(1) then tries to rename the second
// name of a.txt back, which fails as well, so the second names are kept.
TEST(PlaceTogether, KeepsTheOldResultsItCouldNotPutBackAndSaysWhere) {
  ScratchFolder folder;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(folder / name, "old");
  ThreeResults results(folder, "new");
  renames_seen = 0;
  // Set after the results are written and cleared before the checks, so that it touches
  // placeTogether() alone.
  platform::setFaultInjector(failRenamesAfterTheFirst);
  std::string message;
  try {
    results.place();
  } catch (const FileError& error) {
    message = error.what();
  }
  platform::setFaultInjector(nullptr);
  // a.txt was replaced and could not be put back: its old version lives on under its second
  // name, which the message gives.
  EXPECT_EQ(readFile(folder / "a.txt"), "new");
  // Attempt 0, since in a fresh folder the first second name tried is free.
  const std::filesystem::path backup = folder / siblingName("a.txt", "old", 0).string();
  EXPECT_EQ(readFile(backup), "old");
  EXPECT_NE(message.find("the old a.txt is kept as " + backup.string()), std::string::npos)
      << message;
  EXPECT_EQ(readFile(folder / "b.txt"), "old");
  EXPECT_EQ(readFile(folder / "c.txt"), "old");
}

#ifndef _WIN32
// (Windows keeps an open folder from being renamed.)
TEST(PlaceTogether, FinishesInTheFolderItBeganInThoughItWasRenamed) {
  ScratchFolder scratch;
  std::filesystem::create_directory(scratch / "out");
  writeFile(scratch / "out" / "a.txt", "old");
  {
    const platform::Folder folder(scratch / "out");
    ResultFile a(folder, "a.txt");
    ResultFile b(folder, "b.txt");
    a.write("new");
    for (ResultFile* file : {&a, &b}) file->close(false);
    // The folder was opened before this, and later steps must go through that open folder, not
    // look its path up again.
    std::filesystem::rename(scratch / "out", scratch / "moved");
    std::filesystem::create_directory(scratch / "out");  // a stranger in its old place
    placeTogether({&a, &b}, folder, true, nullptr);
  }
  EXPECT_EQ(readFile(scratch / "moved" / "a.txt"), "new");
  EXPECT_EQ(readFile(scratch / "moved" / "b.txt"), "");
  // Nothing is listed under "out", so the new folder at the old path was left untouched.
  EXPECT_EQ(scratch.listing(), "moved moved/a.txt moved/b.txt out ");
}
#endif

}  // namespace
