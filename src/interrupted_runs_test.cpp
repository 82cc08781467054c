/*
 * Checks recoverInterruptedRuns() on real files in a scratch folder. The first test lays out what
 * a dead run could leave and compares the note, the results and the folder's listing afterwards;
 * the second checks that files which aren't such leftovers stay untouched.
 */
#include "interrupted_runs.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform.hpp"
#include "test_support.hpp"

namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

// A process number that no process has: above the largest the system gives.
constexpr const char* kGone = "99999999";

TEST(RecoverInterruptedRuns, FinishesUndoesOrRemovesAsWhatWasLeftSays) {
  // The kinds of files left choose the branch: only tmp files are removed, tmp with old means
  // placement had begun, old alone is put back, and a done mark keeps the new results. In the
  // second case a.tmp is absent because a was already renamed into place, so only b still changes.
  const struct {
    std::string what;
    std::map<std::string, std::string> left;  // file name to content
    std::string a, b;                         // the results after
    std::string note;
  } cases[] = {
      {"killed while writing",
       {{"a", "old"}, {"b", "old"}, {"a.tmp-G-0", "new"}, {"b.tmp-G-0", "ne"}},
       "old",
       "old",
       "removed the temporary files of"},
      {"killed while putting in place",
       {{"a", "new"},
        {"b", "old"},
        {"a.old-G-0", "old"},
        {"b.old-G-0", "old"},
        {"b.tmp-G-0", "new"}},
       "new",
       "new",
       "finished putting in place the results of"},
      {"a failed repair",
       {{"a", "new"}, {"b", "old"}, {"a.old-G-0", "old"}},
       "old",
       "old",
       "put back the results that"},
      {"a repair that failed to remove a second name of the result itself",
       {{"a", "old"}, {"b", "old"}, {"a.old-G-0", "=a"}},
       "old",
       "old",
       "put back the results that"},
      {"killed once done",
       {{"a", "new"}, {"b", "new"}, {"b.old-G-0", "old"}, {"a.done-G-0", ""}},
       "new",
       "new",
       "removed the old results' second names that"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    for (const auto& [left_name, content] : c.left) {
      std::string name = left_name;  // "G" stands for the process that is gone
      // Turns a.tmp-G-0 into a.tmp-99999999-0; result names such as a hold no -G- and stay as they
      // are.
      if (const auto at = name.find("-G-"); at != std::string::npos) name.replace(at + 1, 1, kGone);
      if (content.starts_with("=")) {  // a hard link to the file named after "="
        // Renaming one hard link over another of the same file leaves both names on POSIX, so this
        // case needs the extra removal after the rename.
        std::filesystem::create_hard_link(folder / content.substr(1), folder / name);
      } else {
        writeFile(folder / name, content);
      }
    }
    const std::vector<std::string> notes =
        recoverInterruptedRuns(platform::Folder(folder.path()), {"a", "b"});
    // One process number per case means one note. The assertion stops the test here on failure,
    // since notes[0] is read next.
    ASSERT_EQ(notes.size(), 1u) << c.what;
    EXPECT_NE(notes[0].find(c.note), std::string::npos) << c.what << ": " << notes[0];
    EXPECT_NE(notes[0].find(std::string("(process ") + kGone + ")"), std::string::npos);
    EXPECT_EQ(readFile(folder / "a"), c.a) << c.what;
    EXPECT_EQ(readFile(folder / "b"), c.b) << c.what;
    // A temporary file, second name or mark still in the folder would show up in the listing.
    EXPECT_EQ(folder.listing(), "a b ") << c.what;
  }
}

TEST(RecoverInterruptedRuns, LeavesRunningRunsAndOtherFilesAlone) {
  ScratchFolder folder;
  const std::string running = std::to_string(platform::processId());
  // This run's own, one of a result not asked about, and names that only look like theirs.
  const std::vector<std::string> names = {"a.tmp-" + running + "-0",
                                          "a.old-" + running + "-0",
                                          std::string("a.tmp-") + kGone,
                                          "c.tmp-" + std::string(kGone) + "-0",
                                          "a.txt",
                                          "a.tmp-x-0"};
  for (const std::string& name : names) {
    writeFile(folder / name, "");
  }
  const std::string before = folder.listing();
  // The first two names carry this process's own number, the third has no second dash, c isn't
  // among the names asked for, a.txt has no dash at all, and x isn't a number.
  EXPECT_TRUE(recoverInterruptedRuns(platform::Folder(folder.path()), {"a"}).empty());
  EXPECT_EQ(folder.listing(), before);
  EXPECT_TRUE(std::filesystem::exists(folder / ("a.tmp-" + running + "-0")));
  EXPECT_TRUE(std::filesystem::exists(folder / ("c.tmp-" + std::string(kGone) + "-0")));
}

}  // namespace
