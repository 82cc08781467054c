// Kills the built program at chosen calls of its placement, and interrupts and races it, and
// checks that the runs after it find one whole set of results, never undo a later success, and
// touch none of the user's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#endif

#include "program_processes.hpp"
#include "program_runner.hpp"
#include "results/run_record.hpp"
#include "results/scratch_names.hpp"
#include "test_support.hpp"

namespace {

using testing_support::Invocation;
using testing_support::listOf;
using testing_support::maxminText;
using testing_support::readFile;
using testing_support::resultLines;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::setIn;
using testing_support::writeFile;
using testing_support::writeOldResults;

#ifndef _WIN32

using testing_support::asUser;
using testing_support::atCall;
using testing_support::have;
using testing_support::kRenames;
using testing_support::kStrace;
using testing_support::startWaitingRun;
using testing_support::waitFor;

const std::string kOldSet = "old|old|old|";
const std::string kNoSet = "-|-|-|";
// The set of "killed.txt -n 3", and the set of "success.txt -n 2".
const std::string kKilledSet =
    resultLines({"10", "1000"}) + "|" + resultLines({"1000"}) + "|" + maxminText("0", "2") + "|";
const std::string kSuccessSet = resultLines({"110"}) + "||" + maxminText("0", "1") + "|";

// A folder with the lists of a run to kill and of a run to succeed, and the old set if asked.
void prepare(const ScratchFolder& folder, bool with_old_set) {
  if (with_old_set) writeOldResults(folder);
  writeFile(folder / "killed.txt", "10 11 1000");
  writeFile(folder / "success.txt", "1 110");
}

std::string listingWith(const std::string& set) {
  return set == kNoSet ? "killed.txt success.txt "
                       : "killed.txt maxmin.txt przez2.txt przez8.txt success.txt ";
}

TEST(ProgramKills, AKillAtAnyCallLeavesOneWholeSetAndNoLaterSuccessIsUndone) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  int killed = 0, finished = 0, undone = 0;
  const struct {
    const char* call;
    const char* options;
  } calls[] = {{"openat", ""},      {"write", ""},         {"close", ""},
               {"flock", ""},       {"fcntl", ""},         {kRenames, ""},
               {"unlinkat", ""},    {kRenames, "--sync "}, {"fdatasync", "--sync "},
               {"fsync", "--sync "}};
  for (const bool with_old_set : {true, false}) {
    const std::string before = with_old_set ? kOldSet : kNoSet;
    for (const auto& [call, options] : calls) {
      int killed_at_this_call = 0;
      for (int nth = 1; nth <= 14; ++nth) {
        ScratchFolder folder;
        prepare(folder, with_old_set);
        const std::string what = std::string(options) + call + " #" + std::to_string(nth) +
                                 (with_old_set ? " over an old set" : " into an empty folder");
        const Invocation first = runProgram(folder, std::string(options) + "killed.txt -n 3", "",
                                            "", atCall(call, "signal=KILL", nth));
        killed += first.status != 0 ? 1 : 0;
        killed_at_this_call += first.status == 128 + SIGKILL ? 1 : 0;
        // A run that fails on its own list first makes the folder whole again.
        const Invocation failing = runProgram(folder, "-i missing.txt");
        EXPECT_EQ(failing.status, 1) << what;
        const std::string set = setIn(folder.path());
        EXPECT_TRUE(set == before || set == kKilledSet) << what << ": " << failing.err;
        EXPECT_EQ(folder.listing(), listingWith(set)) << what << ": " << failing.err;
        finished += failing.err.find("finished putting") != std::string::npos ? 1 : 0;
        undone += failing.err.find("put back") != std::string::npos ? 1 : 0;
        // A success then stands, whatever runs fail after it.
        EXPECT_EQ(runProgram(folder, "-n 2 success.txt").status, 0) << what;
        EXPECT_EQ(runProgram(folder, "-i missing.txt").status, 1) << what;
        EXPECT_EQ(setIn(folder.path()), kSuccessSet) << what;
        EXPECT_EQ(folder.listing(), listingWith(kSuccessSet)) << what;
      }
      EXPECT_GT(killed_at_this_call, 0) << options << call << " killed no run";
    }
  }
  EXPECT_GT(finished, 0);  // some runs were killed after their last result went in
  EXPECT_GT(undone, 0);    // and some before
  std::cout << killed << " runs killed; the next run finished " << finished
            << " placements and undid " << undone << "\n";
}

// A backup that can't be removed once the new results are in is said, with who removes it; the
// next run removes it and says what it found.
TEST(ProgramFailures, ABackupThatCantBeRemovedIsToldAndTheNextRunRemovesIt) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  ScratchFolder folder;
  prepare(folder, true);
  const Invocation run =
      runProgram(folder, "-n 2 success.txt", "", "", atCall("unlinkat", "error=EBUSY", 1));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(setIn(folder.path()), kSuccessSet);
  EXPECT_NE(run.err.find("warning: the results are in place, but an old result's backup is "
                         "left; .klasyfikator-"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(".przez2.txt.old could not be removed (Device or resource busy); the "
                         "next run into this folder removes it\n"),
            std::string::npos)
      << run.err;
  const Invocation next = runProgram(folder, "-i missing.txt");
  EXPECT_NE(next.err.find("note: removed the old results' backups that an earlier run could not "
                          "remove\n"),
            std::string::npos)
      << next.err;
  EXPECT_EQ(next.err.find("killed"), std::string::npos) << next.err;
  EXPECT_EQ(setIn(folder.path()), kSuccessSet);
  EXPECT_EQ(folder.listing(), listingWith(kSuccessSet));
}

// A run interrupted by Ctrl-C and killed at any removal of its clean-up: its record goes last,
// so whatever it leaves, the next run removes.
TEST(ProgramSignals, AKillInTheCleanUpOfAnInterruptLeavesWhatTheNextRunRemoves) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  for (int nth = 1; nth <= 4; ++nth) {
    ScratchFolder folder;
    writeOldResults(folder);
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The run's first removal is its clean-up's: nothing before it removes a file.
    const pid_t tracer = testing_support::spawnProgram(
        {"--all", "-i", "-", "-o", folder.path().string()}, actions, false,
        {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "/dev/null", "-e",
         "inject=unlinkat:signal=KILL:when=" + std::to_string(nth)});
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[0]);
    const std::string numerals = listOf(1000, "10");
    ASSERT_EQ(::write(pipe_ends[1], numerals.data(), numerals.size()),
              static_cast<ssize_t>(numerals.size()));
    for (int wait = 0; wait < 500 && testing_support::temporaryFiles(folder.path()) < 3; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_t program = 0;
    std::ifstream("/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) +
                  "/children") >>
        program;
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, SIGINT), 0);
    waitFor(tracer);
    ::close(pipe_ends[1]);
    const Invocation next = runProgram(folder, "-i missing.txt");
    EXPECT_EQ(next.status, 1) << nth;
    EXPECT_EQ(folder.listing(), "maxmin.txt przez2.txt przez8.txt ") << "removal #" << nth;
  }
}

TEST(ProgramKills, ARunKilledAsItPlacesWhileAnEarlierOneWaitsLeavesTheEarlierSuccessStanding) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  for (const int nth : {1, 2, 3, 4, 5, 6}) {
    ScratchFolder folder;
    prepare(folder, true);
    int more = -1;
    const pid_t earlier = startWaitingRun(folder.path(), more);  // its files made
    EXPECT_EQ(
        runProgram(folder, "killed.txt -n 3", "", "", atCall(kRenames, "signal=KILL", nth)).status,
        128 + SIGKILL)
        << nth;
    ::close(more);
    EXPECT_EQ(waitFor(earlier), 0) << nth;
    const std::string earlier_set = listOf(1000, "10") + "||" + maxminText("0", "0") + "|";
    EXPECT_EQ(setIn(folder.path()), earlier_set) << nth;
    EXPECT_EQ(runProgram(folder, "-i missing.txt").status, 1);
    EXPECT_EQ(setIn(folder.path()), earlier_set) << nth;
    EXPECT_EQ(folder.listing(), listingWith(earlier_set)) << nth;
  }
}

TEST(ProgramKills, TheUsersOwnFilesNamedLikeScratchFilesSurviveEveryRun) {
  ScratchFolder folder;
  prepare(folder, true);
  const std::vector<std::string> theirs = {"przez2.txt.old-2024-06-01",
                                           "przez8.txt.tmp-2024-draft",
                                           "przez8.txt.tmp-1-0",
                                           "maxmin.txt.done-99999-0",
                                           ".klasyfikator-0123456789abcdef.przez2.txt.new",
                                           ".klasyfikator-0123456789abcdef.przez2.txt.old",
                                           ".klasyfikator-0123456789abcdef.record"};
  for (const std::string& name : theirs) writeFile(folder / name, "mine: " + name);
  EXPECT_EQ(runProgram(folder, "-i missing.txt").status, 1);
  EXPECT_EQ(runProgram(folder, "-n 2 success.txt").status, 0);
  if (have("strace -V")) {
    EXPECT_EQ(
        runProgram(folder, "killed.txt -n 3", "", "", atCall(kRenames, "signal=KILL", 3)).status,
        128 + SIGKILL);
    EXPECT_EQ(runProgram(folder, "-i missing.txt").status, 1);
    EXPECT_EQ(runProgram(folder, "-n 2 success.txt").status, 0);
  }
  EXPECT_EQ(setIn(folder.path()), kSuccessSet);
  for (const std::string& name : theirs) EXPECT_EQ(readFile(folder / name), "mine: " + name);
  std::string listing = listingWith(kSuccessSet);
  for (const std::string& name : theirs) listing += name + " ";
  EXPECT_EQ(folder.listing().size(), listing.size()) << folder.listing();
}

TEST(ProgramInterrupts, ACtrlCAtAnyStepOfARecoveryLeavesOneWholeSet) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  int interrupted = 0;
  for (const char* call : {kRenames, "unlinkat", "openat"}) {
    for (int nth = 1; nth <= 8; ++nth) {
      ScratchFolder folder;
      prepare(folder, true);
      // Killed with one new result in and one old result kept: the next run undoes it.
      EXPECT_EQ(
          runProgram(folder, "killed.txt -n 3", "", "", atCall(kRenames, "signal=KILL", 3)).status,
          128 + SIGKILL);
      const std::string what = std::string(call) + " #" + std::to_string(nth);
      const Invocation run =
          runProgram(folder, "-n 2 success.txt", "", "", atCall(call, "signal=INT", nth));
      interrupted += run.status == 128 + SIGINT ? 1 : 0;
      // Only the dynamic loader's files are opened before the recovery: a Ctrl-C then ends the
      // run before it begins, and the next run recovers.
      if (std::string(call) != "openat") {
        const std::string set = setIn(folder.path());
        EXPECT_TRUE(set == kOldSet || set == kSuccessSet) << what << ": " << run.err;
        EXPECT_EQ(folder.listing(), listingWith(set)) << what << ": " << run.err;
      }
      const Invocation next = runProgram(folder, "-i missing.txt");
      const std::string set = setIn(folder.path());
      EXPECT_TRUE(set == kOldSet || set == kSuccessSet) << what << ": " << next.err;
      EXPECT_EQ(folder.listing(), listingWith(set)) << what << ": " << next.err;
    }
  }
  EXPECT_GT(interrupted, 0);
}

TEST(ProgramRaces, ARunInAnotherPidNamespaceLeavesARunningRunsFilesAlone) {
  if (!have("unshare -pf --mount-proc true")) GTEST_SKIP() << "needs unshare and root";
  ScratchFolder folder;
  prepare(folder, true);
  int more = -1;
  const pid_t host_run = startWaitingRun(folder.path(), more);
  const Invocation contained =
      runProgram(folder, "-n 2 success.txt", "", "", "unshare -pf --mount-proc ");
  EXPECT_EQ(contained.status, 0) << contained.err;
  EXPECT_EQ(contained.err, "");
  EXPECT_EQ(setIn(folder.path()), kSuccessSet);
  ::close(more);
  EXPECT_EQ(waitFor(host_run), 0);
  const std::string host_set = listOf(1000, "10") + "||" + maxminText("0", "0") + "|";
  EXPECT_EQ(setIn(folder.path()), host_set);
  EXPECT_EQ(folder.listing(), listingWith(host_set));
}

// The calls that `strace -e trace=openat,fdatasync,fsync` and the renames logged, without the
// dynamic loader's, one a line without the process number.
std::vector<std::string> loggedCalls(const std::filesystem::path& log) {
  std::vector<std::string> calls;
  std::istringstream lines(readFile(log));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t call = line.find_first_not_of("0123456789 ");
    if (call == std::string::npos || line.find("/lib") != std::string::npos ||
        line.find("ld.so") != std::string::npos) {
      continue;
    }
    calls.push_back(line.substr(call));
  }
  return calls;
}

// The index of the first of `calls` that starts with `start` and holds `part`, or calls.size().
std::size_t indexOf(const std::vector<std::string>& calls, const std::string& start,
                    const std::string& part = "") {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].starts_with(start) && calls[i].find(part) != std::string::npos) return i;
  }
  return calls.size();
}

// The descriptor that a logged call returned: the number after its last "= ".
std::string returned(const std::string& call) { return call.substr(call.rfind("= ") + 2); }

TEST(ProgramSync, TheRecordFirstThenEachResultBeforeItsRenameAndTheFolderAfterTheLast) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  for (const bool sync : {true, false}) {
    ScratchFolder folder;
    prepare(folder, true);
    const std::string log = (folder / "calls.log").string();
    const Invocation run = runProgram(
        folder, std::string(sync ? "--sync " : "") + "-n 2 success.txt", "", "",
        std::string(kStrace) + "-o " + log + " -e trace=openat,fdatasync,fsync," + kRenames + " ");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> calls = loggedCalls(log);
    const std::string folder_fd = returned(calls[indexOf(calls, "openat(AT_FDCWD, \".\"")]);
    // The record, and its name in the folder, reach the disk before any file it lists is made.
    const std::size_t recorded = indexOf(calls, "openat(" + folder_fd + ", ", ".record\"");
    ASSERT_LT(recorded, calls.size());
    const std::size_t first_made = indexOf(calls, "openat(" + folder_fd + ", ", ".new\"");
    const std::size_t record_synced =
        indexOf(calls, "fdatasync(" + returned(calls[recorded]) + ")");
    const std::size_t name_synced = indexOf(calls, "fsync(" + folder_fd + ")");
    if (sync) {
      EXPECT_LT(record_synced, first_made);
      EXPECT_LT(name_synced, first_made);
    } else {
      EXPECT_EQ(record_synced, calls.size());
      EXPECT_EQ(name_synced, calls.size());
    }
    std::size_t last_rename = 0;
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      const std::string temporary = std::string(".") + name + ".new\"";
      const std::size_t opened = indexOf(calls, "openat(" + folder_fd + ", ", temporary);
      ASSERT_LT(opened, calls.size()) << name;
      const std::size_t renamed = indexOf(calls, "rename", temporary);
      ASSERT_LT(renamed, calls.size()) << name;
      const std::size_t synced = indexOf(calls, "fdatasync(" + returned(calls[opened]) + ")");
      if (sync) {
        EXPECT_LT(synced, renamed) << name;
      } else {
        EXPECT_EQ(synced, calls.size()) << name;
      }
      last_rename = std::max(last_rename, renamed);
    }
    const auto folder_synced = std::find_if(
        calls.begin() + last_rename, calls.end(),
        [&](const std::string& call) { return call.starts_with("fsync(" + folder_fd + ")"); });
    EXPECT_EQ(folder_synced != calls.end(), sync);
  }
}

// Runs into `folder` (its path given by `at`) as a user of a folder that refuses hard links
// would: a first set, a second over it, a run killed midway and the next after it.
void expectResultsReplacedWithoutHardLinks(const ScratchFolder& lists,
                                           const std::filesystem::path& at,
                                           const std::string& prefix) {
  const std::string out = " -o " + at.string();
  for (int round = 0; round < 2; ++round) {
    const Invocation run = runProgram(lists, "-n 2 success.txt" + out, "", "", prefix);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(setIn(at), kSuccessSet);
  }
  if (!have("strace -V")) return;
  for (int nth = 1; nth <= 6; ++nth) {
    EXPECT_EQ(
        runProgram(lists, "killed.txt -n 3" + out, "", "", atCall(kRenames, "signal=KILL", nth))
            .status,
        128 + SIGKILL)
        << nth;
    const Invocation next = runProgram(lists, "-n 2 success.txt" + out, "", "", prefix);
    EXPECT_EQ(next.status, 0) << nth << ": " << next.err;
    EXPECT_EQ(setIn(at), kSuccessSet) << nth;
  }
}

TEST(ProgramFolders, ResultsAreReplacedWhereHardLinksAreRefused) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  ScratchFolder folder;
  prepare(folder, false);
  std::filesystem::create_directory(folder / "out");
  expectResultsReplacedWithoutHardLinks(folder, folder / "out",
                                        atCall("link,linkat", "error=EPERM"));
  EXPECT_EQ(folder.listing(),
            "killed.txt out out/maxmin.txt out/przez2.txt out/przez8.txt "
            "success.txt ");
}

// Returns what `command` prints on its standard output, its last line end dropped.
std::string outputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
  }
  if (output.ends_with('\n')) output.pop_back();
  return output;
}

// An exFAT file system in an image file on a loop device, mounted by FUSE while it lives.
class ExfatMount {
 public:
  explicit ExfatMount(const ScratchFolder& folder) : point_(folder / "usb") {
    const std::string image = (folder / "usb.img").string();
    std::filesystem::create_directory(point_);
    if (!have("truncate -s 16M " + image) || !have("mkfs.exfat " + image)) return;
    device_ = outputOf("losetup -f --show " + image);
    mounted_ = !device_.empty() && have("mount.exfat-fuse " + device_ + " " + point_.string());
  }
  ~ExfatMount() {
    if (mounted_) have("umount " + point_.string());
    if (!device_.empty()) have("losetup -d " + device_);
  }
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& point() const { return point_; }

 private:
  std::filesystem::path point_;
  std::string device_;
  bool mounted_ = false;
};

TEST(ProgramFolders, ResultsAreReplacedOnAnExfatStick) {
  ScratchFolder folder;
  prepare(folder, false);
  const ExfatMount stick(folder);
  if (!stick.mounted()) {
    GTEST_SKIP() << "can't mount exFAT here (needs root, a loop device, /dev/fuse, exfatprogs "
                    "and exfat-fuse)";
  }
  expectResultsReplacedWithoutHardLinks(folder, stick.point(), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(stick.point())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The folder's lock file stays, as on any file system.
  EXPECT_EQ(names, (std::vector<std::string>{".klasyfikator.lock", "maxmin.txt", "przez2.txt",
                                             "przez8.txt"}));
}

TEST(ProgramFiles, TheFolderOwnerReplacesResultsAnotherUserWrote) {
  const std::string owner = asUser(1002);
  if (owner.empty()) GTEST_SKIP() << "needs root and setpriv";
  ScratchFolder folder;
  prepare(folder, true);  // written by root, readable by all
  ASSERT_EQ(::chown(folder.path().c_str(), 1002, 1002), 0);
  const Invocation run = runProgram(folder, "-n 2 success.txt", "", "", owner);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(setIn(folder.path()), kSuccessSet);
  EXPECT_EQ(folder.listing(), listingWith(kSuccessSet));
}

#endif

// Leaves in `folder` what a run killed as it wrote its results leaves: its record and a
// temporary file.
void plantKilledRun(const ScratchFolder& folder) {
  const std::string token = "00000000000dead0";
  std::vector<RecordedResult> results;
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    results.push_back(
        {name, scratch_names::temporaryName(token, name), scratch_names::backupName(token, name)});
  }
  writeFile(folder / scratch_names::recordName(token).string(), recordHeader(results));
  writeFile(folder / results[0].temporary.string(), "half");
}

TEST(ProgramKills, AQuietRunRecoversWithoutANote) {
  ScratchFolder folder;
  writeOldResults(folder);
  plantKilledRun(folder);
  writeFile(folder / "list.txt", "10 11");
  const Invocation run = runProgram(folder, "-q list.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ");
}

}  // namespace
