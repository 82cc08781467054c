/*
 * Checks in scratch folders what ResultFile leaves on the disk when it is dropped, fails or is put
 * in place. ResultFile never renames its file itself, so the permission tests go through
 * ResultSet::place(), while the others use the class directly. Each result goes out of scope in an
 * inner block before the folder is looked at, since it is the destructor that removes the
 * temporary file.
 */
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
  // Closing doesn't put the file in place: markPlaced() was never called, so the destructor
  // removed it.
  EXPECT_EQ(folder.listing(), "out.txt ");
}

TEST(ResultFile, LeavesNothingBehindWhenAbandoned) {
  ScratchFolder folder;
  writeFile(folder / "kept.txt", "old");
  {
    // Declared before the files, so it is destroyed after them: their destructors still remove
    // through it.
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
    // The message names out.txt, though the file that could not be made is out.txt.new.
    EXPECT_EQ(std::string(error.what()),
              (folder / "out.txt").string() + ": " + platform::describeError(EIO));
  }
}

#ifndef _WIN32

unsigned modeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  // Drops the file type and keeps the permissions with the set-user-ID, set-group-ID and sticky
  // bits.
  return status.st_mode & 07777;
}

// The umask is read for each result, as it may change while a program runs.
TEST(ResultFile, GetsThePermissionsOfAPlainCreateWhenNew) {
  // A plain create asks for 0666 and loses the mask's bits: 0666 without 027 is 0640.
  const struct {
    mode_t mask;
    unsigned mode;
  } cases[] = {{027, 0640}, {077, 0600}, {002, 0664}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    // The umask belongs to the whole process, so the old one is kept to be put back.
    const mode_t old_mask = ::umask(c.mask);
    {
      const platform::Folder open_folder(folder.path());
      ResultSet set(open_folder, {"out.txt"}, false, nullptr);
      set.place();
    }
    ::umask(old_mask);
    EXPECT_EQ(modeOf(folder / "out.txt"), c.mode) << std::oct << c.mask;
  }
}

// Returns the mode and owner of the result that replaces "out.txt" when it is `old_mode`'s and
// `old_owner`'s, under the umask 022.
struct stat replacedUnder(unsigned old_mode, uid_t old_owner) {
  ScratchFolder folder;
  writeFile(folder / "out.txt", "old");
  EXPECT_EQ(::chown((folder / "out.txt").c_str(), old_owner, old_owner), 0);
  EXPECT_EQ(::chmod((folder / "out.txt").c_str(), old_mode), 0);  // after chown, which clears some
  const mode_t old_mask = ::umask(022);
  {
    const platform::Folder open_folder(folder.path());
    ResultSet set(open_folder, {"out.txt"}, true, nullptr);
    set.file(0).write("new");
    set.place();
  }
  ::umask(old_mask);
  EXPECT_EQ(readFile(folder / "out.txt"), "new");
  struct stat status {};
  EXPECT_EQ(::stat((folder / "out.txt").c_str(), &status), 0);
  return status;
}

TEST(ResultFile, KeepsThePermissionsOfTheUsersOwnResultItReplacesButNoSpecialBit) {
  // Only the low nine bits carry over, so 04755 gives 0755. The umask 022 plays no part here: it
  // would turn 0777 into 0755.
  const struct {
    unsigned old_mode, new_mode;
  } cases[] = {{0600, 0600},  {0751, 0751},  {04755, 0755},
               {02750, 0750}, {01644, 0644}, {07777, 0777}};
  for (const auto& c : cases) {
    const struct stat status = replacedUnder(c.old_mode, ::geteuid());
    EXPECT_EQ(status.st_mode & 07777, c.new_mode) << std::oct << c.old_mode;
    EXPECT_EQ(status.st_uid, ::geteuid());
  }
}

// Another user's file may have been put there for its mode: the new result is the user's own,
// as a plain create makes it.
TEST(ResultFile, TakesNeitherModeNorOwnerFromAnotherUsersResult) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file away";
  for (const unsigned old_mode : {0666u, 0600u, 0777u}) {
    const struct stat status = replacedUnder(old_mode, 4321);
    // 0666 without the umask 022. None of the old modes is 0644, so one taken over would show.
    EXPECT_EQ(status.st_mode & 07777, 0644u) << std::oct << old_mode;
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_gid, ::getegid());
  }
}

TEST(ResultFile, ReportsAFailedWriteAndLeavesNothingBehind) {
  ScratchFolder folder;
  writeFile(folder / "out.txt", "old");
  // A file size limit makes writes fail, even for root.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with an error instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Only the soft limit is lowered, as an unprivileged process could not raise the hard one again.
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  {
    const platform::Folder open_folder(folder.path());
    ResultFile file(open_folder, "out.txt", "out.txt.new");
    // At most 100 of the 1000 bytes fit, so even if a first call takes some, a later one in
    // write()'s loop fails.
    EXPECT_THROW(file.write(std::string(1000, '1')), FileError);
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // Put back only after the limit is, so that no write meets the small limit with the signal in
  // force.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(folder.listing(), "out.txt ");
  EXPECT_EQ(readFile(folder / "out.txt"), "old");
}

#endif

}  // namespace
