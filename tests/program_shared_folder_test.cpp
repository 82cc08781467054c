// A folder that several users may write into, as /tmp or a group's folder: the built program run
// as one user while another plants files, holds them or leaves a killed run's, and checked to
// keep that user's results whole and their own, never to hang, and never to be locked out by a
// file alone.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "program_processes.hpp"
#include "program_runner.hpp"
#include "results/run_record.hpp"
#include "results/scratch_names.hpp"
#include "test_support.hpp"

namespace {

using testing_support::asUser;
using testing_support::Invocation;
using testing_support::listOf;
using testing_support::maxminText;
using testing_support::readFile;
using testing_support::resultLines;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::setIn;
using testing_support::writeFile;

const std::vector<std::filesystem::path> kResultNames = {"przez2.txt", "przez8.txt", "maxmin.txt"};
constexpr const char* kToken = "0000000000bad000";
// The set that "-n 2 list.txt" writes, and the old set the victim had.
const std::string kNewSet = resultLines({"110"}) + "||" + maxminText("0", "1") + "|";
const std::string kOldSet = "old|old|old|";

uid_t ownerOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_uid;
}

void giveTo(const std::filesystem::path& path, uid_t user, gid_t group = static_cast<gid_t>(-1)) {
  ASSERT_EQ(::lchown(path.c_str(), user, group), 0) << path;
}

std::filesystem::path scratchFile(const std::filesystem::path& folder, const char* kind,
                                  const std::filesystem::path& result) {
  const std::string name = kind == std::string("new")
                               ? scratch_names::temporaryName(kToken, result).string()
                               : scratch_names::backupName(kToken, result).string();
  return folder / name;
}

// A record of the run kToken, as this program writes one, with `lines` after its first.
std::string recordWith(const std::vector<std::string>& lines) {
  std::vector<RecordedResult> results;
  for (const auto& name : kResultNames) {
    results.push_back({name, scratch_names::temporaryName(kToken, name),
                       scratch_names::backupName(kToken, name)});
  }
  std::string record = recordHeader(results);
  for (const auto& line : lines) record += recordLine(line);
  return record;
}

std::filesystem::path recordIn(const std::filesystem::path& folder) {
  return folder / scratch_names::recordName(kToken);
}

// A folder `name` in `folder`, of `user` and `group` and with the permission bits `mode`; and
// "list.txt" beside it, for all to read.
std::filesystem::path folderBesideTheList(const ScratchFolder& folder, const char* name, uid_t user,
                                          gid_t group, mode_t mode) {
  ::chmod(folder.path().c_str(), 0755);
  writeFile(folder / "list.txt", "1 110");
  const std::filesystem::path made = folder / name;
  std::filesystem::create_directory(made);
  giveTo(made, user, group);
  ::chmod(made.c_str(), mode);
  return made;
}

// Old results in `folder`, of `user` and `group`.
void writeOldResultsOf(const std::filesystem::path& folder, uid_t user, gid_t group) {
  for (const auto& name : kResultNames) {
    writeFile(folder / name, "old");
    giveTo(folder / name, user, group);
  }
}

// A folder "shared" in `folder` that every user may write into, its sticky bit set as /tmp's,
// holding the victim's (user 1002's) old results; and "list.txt" beside it, for all to read.
std::filesystem::path stickyFolderOfVictim(const ScratchFolder& folder) {
  const std::filesystem::path shared = folderBesideTheList(folder, "shared", 0, 0, 01777);
  writeOldResultsOf(shared, 1002, 1002);
  return shared;
}

// A folder "out" in `folder` that the victim (user 1002) owns and others may read, and
// "list.txt" beside it.
std::filesystem::path ownFolderOfVictim(const ScratchFolder& folder) {
  return folderBesideTheList(folder, "out", 1002, 1002, 0755);
}

// Plants, as user `owner`, what a run of theirs killed while placing leaves: its record (with
// `mode`), a backup of each old result, and the last temporary files.
void plantPlacingRun(const std::filesystem::path& folder, uid_t owner, unsigned mode = 0644) {
  writeFile(recordIn(folder), recordWith({"placing\t111", "undo"}));
  giveTo(recordIn(folder), owner, owner);
  ::chmod(recordIn(folder).c_str(), mode);
  for (const auto& name : kResultNames) {
    writeFile(scratchFile(folder, "old", name), "planted");
    ::chmod(scratchFile(folder, "old", name).c_str(), 0666);
    giveTo(scratchFile(folder, "old", name), owner, owner);
  }
}

// The names in `folder`, sorted, but for its lock file (which stays by design).
std::string namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == ".klasyfikator.lock") continue;
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += name + " ";
  return joined;
}

// The shell's words that give the program memory for itself, not for 3 GB; and time enough.
// (AddressSanitizer and an emulator reserve far more address space than the program uses.)
#ifdef __SANITIZE_ADDRESS__
const std::string kMemoryForTheProgram = "timeout -k 5 20 ";
#else
const std::string kMemoryForTheProgram =
    testing_support::kEmulator.empty() ? "ulimit -v 400000; timeout -k 5 20 " : "timeout -k 5 20 ";
#endif

// A folder in `folder` where the users' background processes leave their signs.
std::filesystem::path signsIn(const ScratchFolder& folder) {
  const std::filesystem::path signs = folder / "signs";
  std::filesystem::create_directories(signs);
  ::chmod(signs.c_str(), 0777);
  return signs;
}

// A process of its own that runs `command` in the shell until stopped.
class Background {
 public:
  explicit Background(const std::string& command) {
    std::string shell = "/bin/sh", dash_c = "-c", line = command;
    char* argv[] = {shell.data(), dash_c.data(), line.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], nullptr, &attributes, argv, environ), 0);
    posix_spawnattr_destroy(&attributes);
  }
  ~Background() {
    ::kill(-pid_, SIGKILL);
    testing_support::waitFor(pid_);
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  pid_t pid_ = -1;
};

// Waits until `path` exists, for a background process's sign that it is ready.
void waitUntilThere(const std::filesystem::path& path) {
  for (int wait = 0; wait < 500 && !std::filesystem::exists(path); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
}

#define NEEDS_TWO_USERS()                  \
  const std::string victim = asUser(1002); \
  const std::string other = asUser(1001);  \
  if (victim.empty()) GTEST_SKIP() << "needs root and setpriv, to run as two users"

// A record another user planted, whose CRCs are right, says to undo: the victim's results stay,
// and a run that fails on its list leaves them as they were.
TEST(SharedFolders, ARecordAnotherUserPlantedChangesNoResultOfTheVictims) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path shared = stickyFolderOfVictim(folder);
  // As though the results had been new ones that its run put in place.
  writeFile(recordIn(shared), recordWith({"placing\t000", "undo"}));
  giveTo(recordIn(shared), 1001, 1001);
  const Invocation failing = runProgram(folder, "nie_ma.txt -o shared", "", "", victim);
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(setIn(shared), kOldSet);
  const Invocation run = runProgram(folder, "-n 2 list.txt -o shared", "", "", victim);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(setIn(shared), kNewSet);
  EXPECT_EQ(run.err, "klasyfikator: shared: warning: " + recordIn("shared").string() +
                         " is the record of user 1001; it concerns no result here, so it was "
                         "left alone\n");
  for (const auto& name : kResultNames) EXPECT_EQ(ownerOf(shared / name), 1002u) << name;
}

// A user the system knows by name is named.
TEST(SharedFolders, AnotherUsersRecordNamesThatUser) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path shared = stickyFolderOfVictim(folder);
  writeFile(recordIn(shared), recordWith({}));  // root's
  const Invocation run = runProgram(folder, "-n 2 list.txt -o shared", "", "", victim);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(" is the record of user 0 (root);"), std::string::npos) << run.err;
}

// The same record with backups that the other user made: they never become the victim's
// results; the victim's run changes nothing and says whose run must end first.
TEST(SharedFolders, AnotherUsersFilesNeverTakeTheVictimsResultsPlaces) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path shared = stickyFolderOfVictim(folder);
  plantPlacingRun(shared, 1001);
  const std::string before = namesIn(shared);
  const Invocation run = runProgram(folder, "-n 2 list.txt -o shared", "", "", victim);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("only the next run of user 1001 into this folder can finish it"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("the results were not put in place"), std::string::npos) << run.err;
  EXPECT_EQ(setIn(shared), kOldSet);
  EXPECT_EQ(namesIn(shared), before);
  for (const auto& name : kResultNames) EXPECT_EQ(ownerOf(shared / name), 1002u) << name;
}

// A run killed while placing leaves a record that a user who may only read the folder holds:
// under the folder's lock that can't be a running run, so the next run ends it and places a
// whole set.
TEST(SharedFolders, AReaderHoldingAKilledRunsRecordDoesNotMakeItALiveRun) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path out = ownFolderOfVictim(folder);
  // Killed after its new przez2.txt went in and the old przez8.txt was moved aside.
  writeFile(recordIn(out), recordWith({"placing\t111"}));
  writeFile(out / "przez2.txt", "killed's");
  writeFile(scratchFile(out, "old", "przez2.txt"), "old");
  writeFile(scratchFile(out, "old", "przez8.txt"), "old");
  writeFile(out / "maxmin.txt", "old");
  writeFile(scratchFile(out, "new", "przez8.txt"), "killed's");
  writeFile(scratchFile(out, "new", "maxmin.txt"), "killed's");
  for (const auto& entry : std::filesystem::directory_iterator(out)) giveTo(entry, 1002, 1002);
  const Background reader(other + "flock -x " + recordIn(out).string() + " sh -c 'touch " +
                          (signsIn(folder) / "holding").string() + "; sleep 60'");
  waitUntilThere(signsIn(folder) / "holding");
  const Invocation run = runProgram(folder, "-n 2 list.txt -o out", "", "", victim);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("put back the old results"), std::string::npos) << run.err;
  EXPECT_EQ(setIn(out), kNewSet);
  EXPECT_EQ(namesIn(out), "maxmin.txt przez2.txt przez8.txt ");
}

// A named pipe under a record's name is never opened to wait on, nor followed.
TEST(SharedFolders, ARecordThatIsAPipeIsLeftWithAWarning) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path shared = stickyFolderOfVictim(folder);
  ASSERT_EQ(::mkfifo(recordIn(shared).c_str(), 0666), 0);
  giveTo(recordIn(shared), 1002, 1002);  // the victim's own, even
  const Invocation run =
      runProgram(folder, "-n 2 list.txt -o shared", "", "", "timeout -k 5 20 " + victim);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(setIn(shared), kNewSet);
  EXPECT_EQ(run.err, "klasyfikator: shared: warning: " + recordIn("shared").string() +
                         " is not a plain file; left alone\n");
}

// A huge sparse file under a record's name is never read.
TEST(SharedFolders, ARecordFarLargerThanARunWritesIsLeftWithAWarning) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path shared = stickyFolderOfVictim(folder);
  writeFile(recordIn(shared), "");
  std::filesystem::resize_file(recordIn(shared), 3'000'000'000);
  giveTo(recordIn(shared), 1002, 1002);
  const Invocation run =
      runProgram(folder, "-n 2 list.txt -o shared", "", "", kMemoryForTheProgram + victim);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(setIn(shared), kNewSet);
  EXPECT_EQ(run.err, "klasyfikator: shared: warning: " + recordIn("shared").string() +
                         " is too large to be a record (3000000000 bytes); left alone\n");
}

// Two honest users of a group's folder, each with the umask 077: the first one's run is killed
// while placing, and the second can't read its record. The second's run changes nothing and
// says who can finish; the first one's next run does.
TEST(SharedFolders, ARecordThatCantBeReadHoldsBackTheResultsItMayConcern) {
  const std::string first = asUser(1001, "1500"), second = asUser(1002, "1500");
  if (first.empty()) GTEST_SKIP() << "needs root and setpriv, to run as two users";
  ScratchFolder folder;
  const std::filesystem::path group = folderBesideTheList(folder, "group", 0, 1500, 02770);
  writeOldResultsOf(group, 1001, 1500);
  // Killed after its new przez2.txt went in.
  writeFile(recordIn(group), recordWith({"placing\t111"}));
  ::chmod(recordIn(group).c_str(), 0600);
  std::filesystem::rename(group / "przez2.txt", scratchFile(group, "old", "przez2.txt"));
  writeFile(group / "przez2.txt", "killed's");
  writeFile(scratchFile(group, "new", "przez8.txt"), "killed's");
  writeFile(scratchFile(group, "new", "maxmin.txt"), "killed's");
  for (const auto& entry : std::filesystem::directory_iterator(group)) giveTo(entry, 1001, 1500);
  const std::string before = namesIn(group);
  const Invocation blocked =
      runProgram(folder, "-n 2 list.txt -o group", "", "", "umask 077; " + second);
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err,
            "klasyfikator: group: warning: " + recordIn("group").string() +
                " is the record of user 1001; its run was killed while writing here and left "
                "files behind; only the next run of user 1001 into this folder can finish it\n"
                "klasyfikator: group: the results were not put in place, so as not to mix them "
                "with a killed run's: see the warning above\n");
  EXPECT_EQ(namesIn(group), before);
  EXPECT_EQ(readFile(group / "przez2.txt"), "killed's");
  const Invocation finished =
      runProgram(folder, "-n 2 list.txt -o group", "", "", "umask 077; " + first);
  EXPECT_EQ(finished.status, 0) << finished.err;
  EXPECT_EQ(setIn(group), kNewSet);
  EXPECT_EQ(namesIn(group), "maxmin.txt przez2.txt przez8.txt ");
}

// A user who may only read the folder can neither open its lock file nor hold a writer up with
// the folder itself.
TEST(SharedFolders, AUserWhoMayOnlyReadTheFolderCantHoldAWriterUp) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path out = ownFolderOfVictim(folder);
  const Invocation first = runProgram(folder, "-n 2 list.txt -o out", "", "", victim);
  ASSERT_EQ(first.status, 0) << first.err;
  {
    const Background reader(other + "flock -x " + out.string() + " sh -c 'touch " +
                            (signsIn(folder) / "holding").string() + "; sleep 60'");
    waitUntilThere(signsIn(folder) / "holding");
    const Invocation run =
        runProgram(folder, "-n 2 list.txt -o out", "", "", "timeout -k 5 20 " + victim);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  const std::filesystem::path lock = out / ".klasyfikator.lock";
  struct stat status {};
  ASSERT_EQ(::lstat(lock.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);  // the folder's writers alone
  EXPECT_EQ(status.st_size, 0);
  EXPECT_NE(std::system((other + "sh -c 'exec 3<" + lock.string() + "' 2>/dev/null").c_str()), 0);
}

// Many files named as records, none a record of the victim's: a few warnings, then a count.
TEST(SharedFolders, WarningsOfFilesThatOnlyLookLikeRecordsAreCapped) {
  NEEDS_TWO_USERS();
  ScratchFolder folder;
  const std::filesystem::path shared = stickyFolderOfVictim(folder);
  for (int i = 0; i < 25; ++i) {
    char token[17];
    std::snprintf(token, sizeof token, "%016x", 0x1000 + i);
    const std::filesystem::path junk = shared / scratch_names::recordName(token);
    writeFile(junk, "junk");
    giveTo(junk, 1001, 1001);
  }
  const Invocation run = runProgram(folder, "-n 2 list.txt -o shared", "", "", victim);
  EXPECT_EQ(run.status, 0) << run.err;
  std::size_t lines = 0;
  for (const char c : run.err) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 11u) << run.err;
  EXPECT_NE(run.err.find("klasyfikator: shared: warning: 15 more files named as records were "
                         "left alone\n"),
            std::string::npos)
      << run.err;
}

TEST(ProgramOutput, ASummaryToAClosedStandardOutputFails) {
  ScratchFolder folder;
  writeFile(folder / "list.txt", "1 110");
  const Invocation run =
      runProgram(folder, "-s -n 2 list.txt", "", "", "sh -c 'exec \"$@\" >&-' sh ");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "klasyfikator: standard output: Bad file descriptor; the results were written all "
            "the same\n");
  EXPECT_EQ(setIn(folder.path()), kNewSet);
}

}  // namespace

#endif
