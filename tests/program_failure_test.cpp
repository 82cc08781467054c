// Starts the built program where it must fail, be interrupted or race another run, and checks
// that the results are always whole: the earlier ones as they were, or a new set of one run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "program_processes.hpp"
#include "program_runner.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>
#endif

namespace {

using testing_support::aboutTheDefaultList;
using testing_support::expectOldResults;
using testing_support::holdsTemporaryFile;
using testing_support::Invocation;
using testing_support::isTemporaryResult;
using testing_support::kEmulator;
using testing_support::kProgram;
using testing_support::listOf;
using testing_support::readFile;
using testing_support::resultLines;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::writeFile;
using testing_support::writeOldResults;
#ifndef _WIN32
using testing_support::asUser;
using testing_support::atCall;
using testing_support::have;
using testing_support::kRenames;
using testing_support::spawnProgram;
using testing_support::startProgram;
using testing_support::startWaitingRun;
using testing_support::waitFor;
#endif

// Each row starts from old results, spoils something and runs the program. The run must exit with
// 1, say what is wrong on standard error alone, and leave the old results with no temporary file
// beside them.
TEST(ProgramFailures, LeaveTheEarlierResultsAndNoTemporaryFile) {
  using Setup = std::function<void(const ScratchFolder&)>;
  // Writes the list the program reads when the arguments name none, so that a row using this setup
  // fails for its own reason and not for want of a list.
  const Setup list_of_numerals = [](const ScratchFolder& folder) {
    writeFile(folder / "Dane_PR2" / "liczby.txt", listOf(1000, "10"));
  };
  // Most rows leave `shell_prefix` out and get its default; the text is put before the program's
  // command in the shell.
  const struct {
    std::string what;
    Setup setup;
    std::string arguments;
    std::string message;  // the whole of stderr, or its start when it ends with ": "
    std::string shell_prefix = "";
  } cases[] = {
      {"missing default list", [](const ScratchFolder&) {}, "",
       aboutTheDefaultList(": No such file or directory\n")
           .append("klasyfikator: with no list named, the list is ")
           .append(kDefaultList)
           .append("; name another with -i FILE or as an argument (see 'klasyfikator --help')\n")},
      {"missing named list", [](const ScratchFolder&) {}, "mine.txt",
       "klasyfikator: mine.txt: No such file or directory\n"},
      {"list is a folder",
       [](const ScratchFolder& folder) {
         // A folder under the name of the default list. The message is checked just up to its last
         // ": ", so the system's reason after it is left open.
         std::filesystem::create_directories(folder / "Dane_PR2" / "liczby.txt");
       },
       "", aboutTheDefaultList(": ")},
      {"empty list",
       [](const ScratchFolder& folder) {
         writeFile(folder / "Dane_PR2" / "liczby.txt", "\r\n \n");
       },
       "", aboutTheDefaultList(": no numerals in the list\n")},
      {"output folder missing", list_of_numerals, "-o nowhere",
       "klasyfikator: nowhere: can't open the output folder: No such file or directory\n"},
      {"output folder is a file", list_of_numerals, "-o przez2.txt",
       "klasyfikator: przez2.txt: can't open the output folder: Not a directory\n"},
      {"a result blocked",
       [&](const ScratchFolder& folder) {
         // A folder stands where the third result should go. The first two could be written, so
         // this row shows that they aren't replaced when the set can't be completed.
         list_of_numerals(folder);
         std::filesystem::remove(folder / "maxmin.txt");
         std::filesystem::create_directory(folder / "maxmin.txt");
       },
       "", "klasyfikator: maxmin.txt: Is a directory\n"},
#ifndef _WIN32
      // A file size limit fails the writes as a full disk would, even for root.
      {"disk full", list_of_numerals, "", "klasyfikator: przez2.txt: File too large\n",
       "ulimit -f 1; "},
#endif
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    // The old results come before the setup, because a setup may remove one of them or put
    // something else in its place.
    writeOldResults(folder);
    c.setup(folder);
    const Invocation run = runProgram(folder, c.arguments, "", "", c.shell_prefix);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    if (c.message.ends_with(": ")) {
      // With 0 as the place to start, rfind() looks at the very beginning alone, so this asks
      // whether the error text starts with the message.
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.what << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, c.message) << c.what;
    }
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      // Where a result was blocked, maxmin.txt is a folder and has no text to compare.
      if (std::filesystem::is_regular_file(folder / name)) {
        EXPECT_EQ(readFile(folder / name), "old") << c.what << ": " << name;
      }
    }
    EXPECT_FALSE(holdsTemporaryFile(folder)) << c.what << ": " << folder.listing();
  }
}

#ifndef _WIN32

// For each signal, the run is caught while its temporary files exist, and must remove them, keep
// the old results and still die of the signal itself.
TEST(ProgramSignals, AnInterruptedRunRemovesItsTemporaryFilesAndDiesOfTheSignal) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU}) {
    ScratchFolder folder;
    writeOldResults(folder);
    // The run reads its list through a pipe whose other end is kept here, and waits for more as
    // long as that end is open. This holds it still at a known point.
    int more = -1;
    const pid_t pid = startWaitingRun(folder.path(), more);
    // Without temporary files at this moment the test would show nothing about their removal.
    ASSERT_TRUE(holdsTemporaryFile(folder)) << folder.listing();
    ASSERT_EQ(::kill(pid, signal_number), 0);
    // The run is waited for while its input is still open, so it can have ended just by the signal
    // and not by reaching the end of the list.
    const int status = waitFor(pid);
    ::close(more);
    // The run must really be ended by the signal, not exit with a status of its own, so that
    // whoever started it can tell that it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(folder.listing(), "maxmin.txt przez2.txt przez8.txt ") << signal_number;
    expectOldResults(folder);
  }
}

// A program started by nohup finds SIGHUP ignored and has to leave it so, where a run that set its
// own handler regardless would be ended by the signal.
TEST(ProgramSignals, ARunStartedWithHangupIgnoredIsNotEndedByIt) {
  ScratchFolder folder;
  struct sigaction ignore {
  }, before{};
  // An ignored signal stays ignored in a program started from here, while a handler would be reset
  // to the default. The test's own setting is put back as soon as the run has started.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGHUP, &ignore, &before);  // as nohup starts a program
  int more = -1;
  const pid_t pid = startWaitingRun(folder.path(), more, true);
  ::sigaction(SIGHUP, &before, nullptr);
  ASSERT_TRUE(holdsTemporaryFile(folder)) << folder.listing();
  ASSERT_EQ(::kill(pid, SIGHUP), 0);
  // Time for the signal to do its harm if the run did heed it; without the pause the next line
  // could look too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(holdsTemporaryFile(folder)) << folder.listing();
  ::close(more);
  // Closing the pipe ended the list, so the run now finishes in the ordinary way.
  EXPECT_EQ(waitFor(pid), 0);
  EXPECT_EQ(readFile(folder / "przez2.txt"), listOf(1000, "10"));
}

// A numeral's byte other than a binary digit is told as soon as the run meets it, not when the run
// ends: here one numeral of NUL bytes without end, told of while the run goes on, which a signal
// then ends, leaving nothing behind.
TEST(ProgramLists, TellOfAnotherByteAsSoonAsTheRunMeetsIt) {
  ScratchFolder folder;
  int errors[2];
  // With O_CLOEXEC the program inherits neither end of the pipe as it is, just the copy made for
  // its standard error below.
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  // The bytes of /dev/zero are no blanks, so they form one numeral that never ends; -n 1 doesn't
  // stop the run either, since that first numeral is never complete.
  const pid_t pid =
      spawnProgram({"-n", "1", "-i", "/dev/zero", "-o", folder.path().string()}, actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(errors[1]);
  std::string said;
  char byte = 0;
  pollfd ready{errors[0], POLLIN, 0};
  // One byte is read at a time up to the first line end. The wait is at most 60000 ms for each
  // byte, so a silent run fails the comparison below and doesn't hang the test. This side's copy
  // of the write end is closed by now, so read() returns 0 if the program dies early.
  while (said.find('\n') == std::string::npos && ::poll(&ready, 1, 60000) == 1 &&
         ::read(errors[0], &byte, 1) == 1) {
    said += byte;
  }
  EXPECT_EQ(said,
            "klasyfikator: /dev/zero:1:1: warning: the 1st numeral (position 0) holds '\\x00', "
            "counted as 0\n");
  // With WNOHANG, 0 means that the process exists and has not ended. It isn't collected by this,
  // so waitFor() can still get its status.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0);  // still reading
  ::kill(pid, SIGTERM);
  const int status = waitFor(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  ::close(errors[0]);
  EXPECT_FALSE(holdsTemporaryFile(folder)) << folder.listing();
}

// A signal at any rename of the putting in place waits until all three results are in; the run
// then ends as the signal says, and leaves nothing of its own behind.
TEST(ProgramSignals, ASignalWhileTheResultsArePutInPlaceWaitsUntilAllThreeAre) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  for (int nth = 1; nth <= 6; ++nth) {  // three old results moved aside, three new ones put in
    ScratchFolder folder;
    writeOldResults(folder);
    writeFile(folder / "list.txt", listOf(1000, "10"));
    // The prefix sends SIGTERM at the nth rename, so the six rounds put the signal at each step of
    // the exchange in turn.
    const Invocation run =
        runProgram(folder, "list.txt", "", "", atCall(kRenames, "signal=TERM", nth));
    // The shell's way of telling that a program died of a signal: 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(run.status, 128 + SIGTERM) << "rename #" << nth << ": " << run.err;
    EXPECT_EQ(readFile(folder / "przez2.txt"), listOf(1000, "10")) << nth;
    // Every numeral is 10, which is 2: even, but not divisible by eight, so przez8.txt is empty.
    EXPECT_EQ(readFile(folder / "przez8.txt"), "") << nth;
    // All values are equal, and the first of equals counts, so both positions are 0.
    EXPECT_EQ(readFile(folder / "maxmin.txt"), "0\n0") << nth;
    EXPECT_FALSE(holdsTemporaryFile(folder)) << nth << ": " << folder.listing();
  }
}

TEST(ProgramFolders, ARunWhoseFolderIsRenamedFinishesThereAndLeavesNoTemporaryFile) {
  ScratchFolder scratch;
  std::filesystem::create_directory(scratch / "out");
  writeFile(scratch / "out" / "przez2.txt", "old");
  int more = -1;
  const pid_t pid = startWaitingRun(scratch / "out", more);
  // The run is already waiting with its temporary files made. If it looked the folder up by name
  // again from here on, it would fail or write elsewhere.
  std::filesystem::rename(scratch / "out", scratch / "moved");
  ::close(more);
  EXPECT_EQ(waitFor(pid), 0);
  EXPECT_EQ(readFile(scratch / "moved" / "przez2.txt"), listOf(1000, "10"));
  // The results are under the new name, and no folder was made again under the old one.
  EXPECT_EQ(scratch.listing(), "moved moved/maxmin.txt moved/przez2.txt moved/przez8.txt ");
}

mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  // For a link, lstat() tells the mode of the link itself, so a caller can see whether a name is
  // still a link.
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

// While the run works, its temporary files have mode 0600, though the results they will replace
// are readable by all; the wider mode comes back when they take their places.
TEST(ProgramFiles, AreReadableByTheirOwnerAloneUntilTheyTakeTheirPlaces) {
  ScratchFolder folder;
  writeOldResults(folder);
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    ::chmod((folder / name).c_str(), 0644);
  }
  int more = -1;
  const pid_t pid = startWaitingRun(folder.path(), more);
  ASSERT_TRUE(holdsTemporaryFile(folder)) << folder.listing();
  int temporary = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (!isTemporaryResult(entry.path())) continue;
    // The mask 07777 drops the bits for the kind of file and keeps the permissions with the
    // set-user-ID, set-group-ID and sticky bits.
    EXPECT_EQ(modeOf(entry.path()) & 07777, 0600u) << entry.path();
    ++temporary;
  }
  // One for each result. Without this count the loop would also pass if it met no temporary file
  // at all.
  EXPECT_EQ(temporary, 3);
  ::close(more);
  EXPECT_EQ(waitFor(pid), 0);
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    EXPECT_EQ(modeOf(folder / name) & 07777, 0644u) << name;
  }
}

// A result's name is a link to a set-user-ID file. The run must put a plain file in place of the
// link, take neither mode nor special bit from its target, and leave the target as it was.
TEST(ProgramFiles, TakeNothingThroughALinkAndNoSpecialBit) {
  ScratchFolder folder;
  writeFile(folder / "Dane_PR2" / "liczby.txt", listOf(1000, "10"));
  writeFile(folder / "program", "secret");
  ::chmod((folder / "program").c_str(), 04755);
  std::filesystem::create_symlink(folder / "program", folder / "przez2.txt");
  // The umask is set so that the mode of a new file is known: 0666 without 022 is 0644. A mode
  // taken through the link would be 04755.
  const Invocation run = runProgram(folder, "", "", "", "umask 022; ");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(S_ISREG(modeOf(folder / "przez2.txt")));
  EXPECT_EQ(modeOf(folder / "przez2.txt") & 07777, 0644u);
  EXPECT_EQ(readFile(folder / "program"), "secret");
  EXPECT_EQ(modeOf(folder / "program") & 07777, 04755u);
}

// The words that start the program as another user (root's to give), or empty where this
// process can't.
// A user's own results keep their group and mode; a result another user put in their place
// (in a group's folder, where anyone may rename anything) lends neither.
TEST(ProgramFiles, KeepTheGroupAndModeOfTheUsersOwnResultsAlone) {
  // The user is given group 1500 besides its own, 1002; a process without root's rights can hand
  // its files just to a group it belongs to.
  const std::string user_1002 = asUser(1002, "1500");
  if (user_1002.empty()) GTEST_SKIP() << "needs root and setpriv";
  ScratchFolder folder;
  ::chmod(folder.path().c_str(), 0777);
  writeFile(folder / "Dane_PR2" / "liczby.txt", listOf(1000, "10"));
  // The first row is a file of user 1001, so the new one gets the user's own group and the mode
  // the umask gives, 0644, not the planted 0666. The other two are the user's own and keep group
  // 1500 and their modes, 0660 even against the umask of 022.
  const struct {
    const char* name;
    uid_t owner;
    unsigned mode;
    gid_t expected_group;
    unsigned expected_mode;
  } cases[] = {{"przez2.txt", 1001, 0666, 1002, 0644},  // another user's, planted for its mode
               {"przez8.txt", 1002, 0660, 1500, 0660},
               {"maxmin.txt", 1002, 0640, 1500, 0640}};
  for (const auto& c : cases) {
    writeFile(folder / c.name, "old");
    ASSERT_EQ(::chown((folder / c.name).c_str(), c.owner, 1500), 0);
    ::chmod((folder / c.name).c_str(), c.mode);
  }
  const Invocation run = runProgram(folder, "", "", "", "umask 022; " + user_1002);
  EXPECT_EQ(run.status, 0) << run.err;
  for (const auto& c : cases) {
    struct stat status {};
    ASSERT_EQ(::stat((folder / c.name).c_str(), &status), 0);
    // The owner is 1002 in every row, also for przez2.txt, which user 1001 owned before: the
    // results are new files, not old ones written over.
    EXPECT_EQ(status.st_uid, 1002u) << c.name;
    EXPECT_EQ(status.st_gid, c.expected_group) << c.name;
    EXPECT_EQ(status.st_mode & 07777, c.expected_mode) << c.name;
  }
}

// A folder that can be written into but not locked must make the run fail, since going on without
// the lock could mix its results with another run's.
TEST(ProgramLock, IsNeverSkipped) {
  const std::string user_1001 = asUser(1001);
  if (user_1001.empty()) GTEST_SKIP() << "needs root and setpriv";
  ScratchFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  writeFile(folder / "list.txt", listOf(1000, "10"));
  std::filesystem::create_directory(folder / "out");
  ASSERT_EQ(::chown((folder / "out").c_str(), 1001, 1001), 0);
  ::chmod((folder / "out").c_str(), 0300);  // may be written, not read: no lock on it can be had
  const Invocation run = runProgram(folder, "list.txt -o out", "", "", user_1001);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "klasyfikator: out: can't open the output folder: Permission denied\n");
  // Nothing was made in the folder before the run gave up.
  EXPECT_EQ(folder.listing(), "list.txt out ");
}

// Each failure that is not the list's is told without advice about the list, and a folder that
// can't be written into is named for what it is.
TEST(ProgramMessages, NameTheFolderOrTheListThatFailedAndAdviseOnlyOnIt) {
  const std::string user_1002 = asUser(1002);
  if (user_1002.empty()) GTEST_SKIP() << "needs root and setpriv";
  // Expected in just one row, where no -o was given. With "-o ." the folder is the same, but the
  // user has named it, so the advice would tell nothing new.
  const std::string working_folder_hint =
      "klasyfikator: the results are written into the working folder; name another with -o DIR "
      "(see 'klasyfikator --help')\n";
  // In the first two rows the default list is missing as well, yet the message is about the output
  // folder alone: that trouble is found first, and nothing is said about the list.
  const struct {
    std::string what;
    std::string arguments;
    std::string err;
  } cases[] = {
      {"another user's private folder", "-o theirs",
       "klasyfikator: theirs: can't open the output folder: Permission denied\n"},
      {"a missing folder", "-o nie_ma",
       "klasyfikator: nie_ma: can't open the output folder: No such file or directory\n"},
      {"a working folder it may not write into", "-i lists/list.txt",
       "klasyfikator: przez2.txt: Permission denied\n" + working_folder_hint},
      {"an output folder it may not write into", "-i lists/list.txt -o .",
       "klasyfikator: ./przez2.txt: Permission denied\n"},
      {"the default list missing", "",
       aboutTheDefaultList(": No such file or directory\n") +
           "klasyfikator: with no list named, the list is " + std::string(kDefaultList) +
           "; name another with -i FILE or as an argument (see 'klasyfikator --help')\n"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    ::chmod(folder.path().c_str(), 0755);  // root's, not writable by the user
    writeFile(folder / "lists" / "list.txt", listOf(10, "10"));
    std::filesystem::create_directory(folder / "theirs");
    ASSERT_EQ(::chown((folder / "theirs").c_str(), 1001, 1001), 0);
    ::chmod((folder / "theirs").c_str(), 0700);
    const Invocation run = runProgram(folder, c.arguments, "", "", user_1002);
    EXPECT_EQ(run.status, 1) << c.what;
    // The whole text is compared, so advice given where it doesn't belong fails the row too.
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

TEST(ProgramLock, AWaitSaysSoUnlessQuietAndEndsWhenTheLockIsFree) {
  for (const bool quiet : {false, true}) {
    ScratchFolder folder;
    writeFile(folder / "list.txt", listOf(1000, "10"));
    // This is the lock file the program uses in its output folder; the test makes it and holds the
    // lock as another run would.
    const int held =
        ::open((folder / ".klasyfikator.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // With its other fields zero, the lock starts at byte 0 and has length 0, which stands for the
    // whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    // The lock belongs to this process, and closing any descriptor of the lock file would free it.
    // Nothing here may open and close that file while the run waits.
    ASSERT_EQ(::fcntl(held, F_SETLK, &lock), 0);
    const std::filesystem::path err = folder / "err";
    writeFile(err, "");  // there to be read before the program writes to it
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY, 0);
    std::vector<std::string> arguments = {(folder / "list.txt").string(), "-o",
                                          folder.path().string()};
    if (quiet) arguments.push_back("-q");
    const pid_t pid = spawnProgram(arguments, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The test itself holds the lock, so the notice has to name the test's own process number.
    const std::string notice =
        "klasyfikator: waiting for another run (process " + std::to_string(::getpid()) +
        ", which holds the lock) to finish writing into " + folder.path().string() + "\n";
    // Past the second after which a waiting run speaks.
    for (int wait = 0; wait < (quiet ? 200 : 500) && readFile(err) != notice; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(readFile(err), quiet ? "" : notice);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // told once, not each second
    EXPECT_EQ(readFile(err), quiet ? "" : notice);
    ::close(held);
    // Closing `held` freed the lock, so the waiting run goes on and writes its results as usual.
    EXPECT_EQ(waitFor(pid), 0);
    EXPECT_EQ(readFile(folder / "przez2.txt"), listOf(1000, "10"));
  }
}

// In a folder with the sticky bit a file can be renamed or removed just by its owner, the folder's
// owner or root. One foreign file among the results must stop the run before it touches the two it
// could replace.
TEST(ProgramFiles, AStickyFolderRefusesBeforeAnythingChanges) {
  const std::string user_1002 = asUser(1002);
  if (user_1002.empty()) GTEST_SKIP() << "needs root and setpriv";
  ScratchFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  writeFile(folder / "list.txt", listOf(1000, "10"));
  const std::filesystem::path shared = folder / "shared";
  std::filesystem::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  // The foreign file is the last of the three results, so a run that found out while replacing
  // them in order would already have changed the others.
  writeFile(shared / "maxmin.txt", "theirs");  // another user's
  ASSERT_EQ(::chown((shared / "maxmin.txt").c_str(), 1001, 1001), 0);
  writeFile(shared / "przez8.txt", "mine");
  ASSERT_EQ(::chown((shared / "przez8.txt").c_str(), 1002, 1002), 0);
  std::filesystem::create_symlink("nowhere", shared / "przez2.txt");  // mine, dangling
  // The owner of the link itself is set; chown() would follow the link to a target that doesn't
  // exist and fail.
  ASSERT_EQ(::lchown((shared / "przez2.txt").c_str(), 1002, 1002), 0);
  const Invocation run = runProgram(folder, "list.txt -o shared", "", "", user_1002);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "klasyfikator: shared/maxmin.txt: can't be replaced: Operation not permitted "
            "(another user's file in a folder with the sticky bit)\n");
  // The link leads nowhere, so a check for existence that follows links wouldn't see it; it must
  // still be there, neither replaced nor left moved aside.
  EXPECT_TRUE(std::filesystem::is_symlink(shared / "przez2.txt"));
  EXPECT_EQ(readFile(shared / "przez8.txt"), "mine");
  EXPECT_EQ(readFile(shared / "maxmin.txt"), "theirs");
  EXPECT_EQ(folder.listing(),
            "list.txt shared shared/maxmin.txt shared/przez2.txt shared/przez8.txt ");
}

// Two runs with different lists write into the same folder at once, over and over. Either may come
// last, but the three files must then all be from the same run.
TEST(ProgramRaces, TwoRunsIntoOneFolderLeaveTheWholeSetOfOne) {
  ScratchFolder folder;
  writeFile(folder / "a.txt", listOf(3000, "1000") + "1\n");
  writeFile(folder / "b.txt", "1\n" + listOf(3000, "110"));
  // List a has 3000 times 8 and then 1: all but the last numeral are in both files, the smallest
  // is at position 3000 and the largest at 0. List b has 1 and then 3000 times 6, so its
  // przez8.txt is empty and its positions are 0 and 1. All three files differ between the sets, so
  // any mixture shows.
  const std::string set_a = listOf(3000, "1000") + "|" + listOf(3000, "1000") + "|3000\n0";
  const std::string set_b = listOf(3000, "110") + "||0\n1";
  std::filesystem::create_directory(folder / "out");
  const int no_input = ::open("/dev/null", O_RDONLY);
  int mixed = 0;
  // Whether the runs overlap at a bad moment is chance, so one attempt would show little.
  for (int attempt = 0; attempt < 200; ++attempt) {
    const std::string out = (folder / "out").string();
    const pid_t a = startProgram({"--all", "-i", (folder / "a.txt").string(), "-o", out}, no_input);
    // The second run starts before the first is waited for, as the two have to overlap.
    const pid_t b = startProgram({"--all", "-i", (folder / "b.txt").string(), "-o", out}, no_input);
    EXPECT_EQ(waitFor(a), 0);
    EXPECT_EQ(waitFor(b), 0);
    const std::string set = readFile(folder / "out" / "przez2.txt") + "|" +
                            readFile(folder / "out" / "przez8.txt") + "|" +
                            readFile(folder / "out" / "maxmin.txt");
    // The whole comparison is the condition: 0 is added for a set that is one run's own, and 1 for
    // any other.
    mixed += set == set_a || set == set_b ? 0 : 1;
  }
  ::close(no_input);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(folder.listing(), "a.txt b.txt out out/maxmin.txt out/przez2.txt out/przez8.txt ");
}

#endif

}  // namespace
