/*
 * Runs ResultFile on real files, each test in a ScratchFolder of its own. The tests follow the
 * order write(), close(), commit() and break it off at different points, by leaving a scope or by
 * making a step fail. Most then compare the folder's listing as well as the content, because a
 * forgotten temporary file would show up in the listing alone.
 */
#include "result_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace {

using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

TEST(ResultFile, ReplacesTheOldFileOnlyOnCommit) {
  ScratchFolder folder;
  writeFile(folder / "out.txt", "old");
  ResultFile file(folder / "out.txt");
  file.write("new ");
  file.write("content");
  file.close();
  // Closing must not replace anything yet: the old content stays readable until commit().
  EXPECT_EQ(readFile(folder / "out.txt"), "old");
  file.commit();
  EXPECT_EQ(readFile(folder / "out.txt"), "new content");
  EXPECT_EQ(folder.listing(), "out.txt ");
}

TEST(ResultFile, LeavesNothingBehindWhenAbandoned) {
  ScratchFolder folder;
  writeFile(folder / "kept.txt", "old");
  {
    // Neither file is committed, so the end of this block runs both destructors, one with an old
    // result to spare and one without.
    ResultFile kept(folder / "kept.txt");
    ResultFile fresh(folder / "fresh.txt");
    kept.write("half-written");
    fresh.write("half-written");
  }
  EXPECT_EQ(folder.listing(), "kept.txt ");
  EXPECT_EQ(readFile(folder / "kept.txt"), "old");
}

// Both objects live in one process and want the same result name, so the process number can't tell
// their temporary files apart; the attempt number has to.
TEST(ResultFile, TwoAtOnceForTheSamePathUseTheirOwnTemporaryFiles) {
  ScratchFolder folder;
  ResultFile first(folder / "out.txt");
  ResultFile second(folder / "out.txt");
  first.write("first");
  second.write("second");
  first.close();
  second.close();
  first.commit();
  second.commit();
  EXPECT_EQ(readFile(folder / "out.txt"), "second");
  EXPECT_EQ(folder.listing(), "out.txt ");
}

TEST(ResultFile, FailsToStartInAMissingFolderAndNamesTheResultFile) {
  ScratchFolder folder;
  const auto path = folder / "missing" / "out.txt";
  try {
    ResultFile file(path);
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    // rfind() with position 0 matches at the start or not at all, so the message has to begin with
    // the result's path, not the temporary file's.
    EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": ", 0), 0u) << error.what();
  }
}

TEST(ResultFile, FailsToCommitOverAFolderAndRemovesItsTemporaryFile) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "out.txt");
  {
    ResultFile file(folder / "out.txt");
    file.write("content");
    file.close();
    // A file can't be renamed over a folder. The temporary file is still there after the throw and
    // goes when the block ends.
    EXPECT_THROW(file.commit(), FileError);
  }
  EXPECT_EQ(folder.listing(), "out.txt ");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "out.txt"));
}

#ifndef _WIN32

TEST(ResultFile, GetsThePermissionsOfAPlainCreate) {
  ScratchFolder folder;
  // A plain create asks for 0666, and 0666 without the bits of 027 is 0640. The mask belongs to
  // the whole process, so it is put back before the ASSERT, which may leave the test early.
  const mode_t old_mask = ::umask(027);
  ResultFile file(folder / "out.txt");
  file.close();
  file.commit();
  ::umask(old_mask);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "out.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(ResultFile, ReportsAFailedWriteAndLeavesNothingBehind) {
  ScratchFolder folder;
  writeFile(folder / "out.txt", "old");
  // A file size limit makes writes fail, even for root.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  // Going past the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
  // the write fails with an error instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Lowering the soft limit alone lets the test raise it again without privileges.
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  {
    ResultFile file(folder / "out.txt");
    EXPECT_THROW(file.write(std::string(1000, '1')), FileError);
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(folder.listing(), "out.txt ");
  EXPECT_EQ(readFile(folder / "out.txt"), "old");
}

#endif

}  // namespace
