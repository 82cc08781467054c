#include "results/result_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "faulty_file_system.hpp"
#include "results/result_set.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

using testing_support::FaultyFileSystem;
using testing_support::FileCall;
using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

TEST(ResultFile, WritesBesideTheResultUntilPutInPlace) {
  ScratchFolder folder;
  writeFile(folder / "out.txt", "old");
  const platform::Folder open_folder(folder.path());
  {
    ResultFile file(open_folder, "out.txt", "out.txt.new");
    file.write("new ");
    file.write("content");
    file.close(false);
    EXPECT_EQ(readFile(folder / "out.txt"), "old");
    EXPECT_EQ(readFile(folder / "out.txt.new"), "new content");
  }
  EXPECT_EQ(folder.listing(), "out.txt ");
}

TEST(ResultFile, LeavesNothingBehindWhenAbandoned) {
  ScratchFolder folder;
  writeFile(folder / "kept.txt", "old");
  {
    const platform::Folder open_folder(folder.path());
    ResultFile kept(open_folder, "kept.txt", "kept.txt.new");
    ResultFile fresh(open_folder, "fresh.txt", "fresh.txt.new");
    kept.write("half-written");
    fresh.write("half-written");
  }
  EXPECT_EQ(folder.listing(), "kept.txt ");
  EXPECT_EQ(readFile(folder / "kept.txt"), "old");
}

TEST(ResultFile, FailsToStartWhereItCantAndNamesTheResultFile) {
  ScratchFolder folder;
  FaultyFileSystem files([](FileCall call) { return call == FileCall::kOpen ? EIO : 0; });
  const platform::Folder open_folder(folder.path(), files);
  try {
    ResultFile file(open_folder, "out.txt", "out.txt.new");
    ADD_FAILURE() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              (folder / "out.txt").string() + ": " + platform::describeError(EIO));
  }
}

#ifndef _WIN32

unsigned modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(ResultFile, GetsThePermissionsOfAPlainCreateWhenNew) {
  ScratchFolder folder;
  const mode_t old_mask = ::umask(027);
  {
    const platform::Folder open_folder(folder.path());
    ResultSet set(open_folder, {"out.txt"}, false, nullptr);
    set.place();
  }
  ::umask(old_mask);
  EXPECT_EQ(modeOf(folder / "out.txt"), 0640u);
}

TEST(ResultFile, KeepsThePermissionsAndOwnerOfTheResultItReplacesButNoSpecialBit) {
  const struct {
    unsigned old_mode, new_mode;
  } cases[] = {{0600, 0600},  {0751, 0751},  {04755, 0755},
               {02750, 0750}, {01644, 0644}, {07777, 0777}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeFile(folder / "out.txt", "old");
    ASSERT_EQ(::chmod((folder / "out.txt").c_str(), c.old_mode), 0);
    const bool may_give_away = ::geteuid() == 0;  // tests run as root where they can
    if (may_give_away) {
      ASSERT_EQ(::chown((folder / "out.txt").c_str(), 4321, 4322), 0);
      ASSERT_EQ(::chmod((folder / "out.txt").c_str(), c.old_mode), 0);  // chown clears some
    }
    {
      const platform::Folder open_folder(folder.path());
      ResultSet set(open_folder, {"out.txt"}, true, nullptr);
      set.file(0).write("new");
      set.place();
    }
    EXPECT_EQ(readFile(folder / "out.txt"), "new");
    EXPECT_EQ(modeOf(folder / "out.txt"), c.new_mode) << std::oct << c.old_mode;
    if (may_give_away) {
      struct stat status {};
      ASSERT_EQ(::stat((folder / "out.txt").c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, 4321u);
      EXPECT_EQ(status.st_gid, 4322u);
    }
  }
}

TEST(ResultFile, ReportsAFailedWriteAndLeavesNothingBehind) {
  ScratchFolder folder;
  writeFile(folder / "out.txt", "old");
  // A file size limit makes writes fail, even for root.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  {
    const platform::Folder open_folder(folder.path());
    ResultFile file(open_folder, "out.txt", "out.txt.new");
    EXPECT_THROW(file.write(std::string(1000, '1')), FileError);
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(folder.listing(), "out.txt ");
  EXPECT_EQ(readFile(folder / "out.txt"), "old");
}

#endif

}  // namespace
