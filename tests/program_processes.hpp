// Starting the built program as a process of its own, beside the tests that race, kill or
// interrupt it, and telling what it left in its output folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
#endif

namespace testing_support {

// Whether `folder` holds a file that a run makes beside its results.
inline bool holdsTemporaryFile(const ScratchFolder& folder) {
  return folder.listing().find(".klasyfikator-") != std::string::npos;
}

inline bool isTemporaryResult(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.starts_with(".klasyfikator-") && name.ends_with(".new");
}

#ifndef _WIN32
// Whether the shell's `command` runs and succeeds.
inline bool have(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The shell's words that start strace on the program and its children. (LeakSanitizer can't work
// under ptrace: a build with sanitizers leaves it out there.)
inline constexpr const char* kStrace = "ASAN_OPTIONS=detect_leaks=0 strace -f ";

// strace's name for the calls that rename a file: which one the C library makes depends on the
// processor (riscv64 has renameat2 alone) and, under qemu, on how qemu makes it.
inline constexpr const char* kRenames = "?rename,?renameat,renameat2";

// The shell's prefix that runs the program under strace, which does `action` ("signal=KILL",
// "error=EPERM", ...) at its `nth` call of `calls` (strace's set of names), or at every one when
// `nth` is 0.
inline std::string atCall(const std::string& calls, const std::string& action, int nth = 0) {
  return std::string(kStrace) + "-o /dev/null -e inject=" + calls + ":" + action +
         (nth > 0 ? ":when=" + std::to_string(nth) : "") + " ";
}

// Starts the program with `arguments` and the file actions given, each signal that ends a
// process at its default action whatever this test process inherited, but SIGHUP as it is here
// when `hangup_as_here`, and through the program that `words` start when there are any (found
// on the PATH); returns the process id of the first.
inline pid_t spawnProgram(const std::vector<std::string>& arguments,
                          posix_spawn_file_actions_t& actions, bool hangup_as_here = false,
                          std::vector<std::string> words = {}) {
  std::istringstream emulator{std::string(kEmulator)};
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(kProgram.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU}) {
    if (signal_number != SIGHUP || !hangup_as_here) sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Starts the program with `arguments`, its standard input from `input` and its output thrown
// away; returns its process id.
inline pid_t startProgram(const std::vector<std::string>& arguments, int input,
                          bool hangup_as_here = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const pid_t pid = spawnProgram(arguments, actions, hangup_as_here);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int waitFor(pid_t pid) {
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

// Returns how many temporary files of results `folder` holds.
inline int temporaryFiles(const std::filesystem::path& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    count += isTemporaryResult(entry.path()) ? 1 : 0;
  }
  return count;
}

// Starts the program on a list of 1000 numerals from a pipe that it waits on for more, its
// temporary files open in `folder`; the caller closes `more` to let it end.
inline pid_t startWaitingRun(const std::filesystem::path& folder, int& more,
                             bool hangup_as_here = false) {
  int pipe_ends[2];
  EXPECT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);  // the program's only end is its standard input
  const pid_t pid =
      startProgram({"--all", "-i", "-", "-o", folder.string()}, pipe_ends[0], hangup_as_here);
  ::close(pipe_ends[0]);
  const std::string numerals = listOf(1000, "10");
  EXPECT_EQ(::write(pipe_ends[1], numerals.data(), numerals.size()),
            static_cast<ssize_t>(numerals.size()));
  // It creates its three temporary files one after the other.
  for (int wait = 0; wait < 500 && temporaryFiles(folder) < 3; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  more = pipe_ends[1];
  return pid;
}

inline std::string asUser(int uid, const std::string& groups = "") {
  if (::geteuid() != 0 || std::system("setpriv --version >/dev/null 2>&1") != 0) return "";
  return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(uid) +
         (groups.empty() ? " --clear-groups " : " --groups=" + groups + " ");
}

#endif

}  // namespace testing_support
