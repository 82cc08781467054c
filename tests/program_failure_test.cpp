// Starts the built program where it must fail, be interrupted or race another run, and checks
// that the results are always whole: the earlier ones as they were, or a new set of one run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "program_runner.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>
#endif

namespace {

using testing_support::expectOldResults;
using testing_support::Invocation;
using testing_support::kEmulator;
using testing_support::kProgram;
using testing_support::listOf;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::writeFile;
using testing_support::writeOldResults;

bool holdsTemporaryFile(const ScratchFolder& folder) {
  const std::string listing = folder.listing();
  return listing.find(".tmp-") != std::string::npos || listing.find(".old-") != std::string::npos;
}

TEST(ProgramFailures, LeaveTheEarlierResultsAndNoTemporaryFile) {
  using Setup = std::function<void(const ScratchFolder&)>;
  const Setup list_of_numerals = [](const ScratchFolder& folder) {
    writeFile(folder / "Dane_PR2" / "liczby.txt", listOf(1000, "10"));
  };
  const struct {
    std::string what;
    Setup setup;
    std::string arguments;
    std::string message;  // the whole of stderr, or its start when it ends with ": "
    std::string shell_prefix = "";
  } cases[] = {
      {"missing default list", [](const ScratchFolder&) {}, "",
       "klasyfikator: ./Dane_PR2/liczby.txt: No such file or directory\n"
       "klasyfikator: with no list named, the list is ./Dane_PR2/liczby.txt; name another with "
       "-i FILE or as an argument (see 'klasyfikator --help')\n"},
      {"missing named list", [](const ScratchFolder&) {}, "mine.txt",
       "klasyfikator: mine.txt: No such file or directory\n"},
      {"list is a folder",
       [](const ScratchFolder& folder) {
         std::filesystem::create_directories(folder / "Dane_PR2" / "liczby.txt");
       },
       "", "klasyfikator: ./Dane_PR2/liczby.txt: "},
      {"empty list",
       [](const ScratchFolder& folder) {
         writeFile(folder / "Dane_PR2" / "liczby.txt", "\r\n \n");
       },
       "", "klasyfikator: ./Dane_PR2/liczby.txt: no numerals in the list\n"},
      {"output folder missing", list_of_numerals, "-o nowhere",
       "klasyfikator: nowhere: No such file or directory\n"},
      {"output folder is a file", list_of_numerals, "-o przez2.txt",
       "klasyfikator: przez2.txt: Not a directory\n"},
      {"a result blocked",
       [&](const ScratchFolder& folder) {
         list_of_numerals(folder);
         std::filesystem::remove(folder / "maxmin.txt");
         std::filesystem::create_directory(folder / "maxmin.txt");
       },
       "", "klasyfikator: maxmin.txt: Is a directory\n"},
#ifndef _WIN32
      // A file size limit fails the writes as a full disk would, even for root.
      {"disk full", list_of_numerals, "", "klasyfikator: przez2.txt: File too large\n",
       "trap '' XFSZ; ulimit -f 1; "},
#endif
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeOldResults(folder);
    c.setup(folder);
    const Invocation run = runProgram(folder, c.arguments, "", "", c.shell_prefix);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    if (c.message.ends_with(": ")) {
      EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.what << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, c.message) << c.what;
    }
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      if (std::filesystem::is_regular_file(folder / name)) {
        EXPECT_EQ(readFile(folder / name), "old") << c.what << ": " << name;
      }
    }
    EXPECT_FALSE(holdsTemporaryFile(folder)) << c.what << ": " << folder.listing();
  }
}

#ifndef _WIN32

// Starts the program with `arguments`, its standard input from `input` and its output thrown
// away; returns its process id.
pid_t startProgram(const std::vector<std::string>& arguments, int input) {
  std::vector<std::string> words;
  std::istringstream emulator{std::string(kEmulator)};
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(kProgram.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

TEST(ProgramSignals, AnInterruptedRunRemovesItsTemporaryFilesAndDiesOfTheSignal) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ScratchFolder folder;
    writeOldResults(folder);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t pid =
        startProgram({"--all", "-i", "-", "-o", folder.path().string()}, pipe_ends[0]);
    ::close(pipe_ends[0]);
    const std::string numerals = listOf(1000, "10");
    ASSERT_EQ(::write(pipe_ends[1], numerals.data(), numerals.size()),
              static_cast<ssize_t>(numerals.size()));
    // The run waits for more of the list, its temporary files open.
    for (int wait = 0; wait < 500 && !holdsTemporaryFile(folder); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(holdsTemporaryFile(folder)) << folder.listing();
    ASSERT_EQ(::kill(pid, signal_number), 0);
    const int status = waitFor(pid);
    ::close(pipe_ends[1]);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(folder.listing(), "maxmin.txt przez2.txt przez8.txt ") << signal_number;
    expectOldResults(folder);
  }
}

TEST(ProgramRaces, TwoRunsIntoOneFolderLeaveTheWholeSetOfOne) {
  ScratchFolder folder;
  writeFile(folder / "a.txt", listOf(3000, "1000") + "1\n");
  writeFile(folder / "b.txt", "1\n" + listOf(3000, "110"));
  const std::string set_a = listOf(3000, "1000") + "|" + listOf(3000, "1000") + "|3000\n0";
  const std::string set_b = listOf(3000, "110") + "||0\n1";
  std::filesystem::create_directory(folder / "out");
  const int no_input = ::open("/dev/null", O_RDONLY);
  int mixed = 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    const std::string out = (folder / "out").string();
    const pid_t a = startProgram({"--all", "-i", (folder / "a.txt").string(), "-o", out}, no_input);
    const pid_t b = startProgram({"--all", "-i", (folder / "b.txt").string(), "-o", out}, no_input);
    EXPECT_EQ(waitFor(a), 0);
    EXPECT_EQ(waitFor(b), 0);
    const std::string set = readFile(folder / "out" / "przez2.txt") + "|" +
                            readFile(folder / "out" / "przez8.txt") + "|" +
                            readFile(folder / "out" / "maxmin.txt");
    mixed += set == set_a || set == set_b ? 0 : 1;
  }
  ::close(no_input);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(folder.listing(), "a.txt b.txt out out/maxmin.txt out/przez2.txt out/przez8.txt ");
}

#endif

}  // namespace
