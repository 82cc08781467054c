// Starting the built program from a test: in a scratch folder, with its standard input from a
// string, and its exit status and what it printed collected.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "run/run.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace testing_support {

// The program sits beside this test program, which starts in its own folder.
inline const std::filesystem::path kProgram = std::filesystem::absolute(KLASYFIKATOR_PROGRAM_NAME);

// The program that runs the program where this machine can't by itself (an emulator with its
// arguments, separated by spaces), or empty.
#ifdef KLASYFIKATOR_TEST_EMULATOR
inline constexpr std::string_view kEmulator = KLASYFIKATOR_TEST_EMULATOR;
#else
inline constexpr std::string_view kEmulator = "";
#endif

// Sets an environment variable, for this program and those it starts, while it lives; then
// gives it back the value it had, or takes it away if it had none.
class EnvironmentSetting {
 public:
  EnvironmentSetting(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* before = std::getenv(name_.c_str())) before_ = before;
    set(name_, value);
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;
  ~EnvironmentSetting() {
    if (before_) {
      set(name_, *before_);
    } else {
#ifdef _WIN32
      _putenv_s(name_.c_str(), "");
#else
      ::unsetenv(name_.c_str());
#endif
    }
  }

  static void set(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
  }

 private:
  std::string name_;
  std::optional<std::string> before_;
};

struct Invocation {
  int status;
  std::string out;  // console output, with "\n" for the line ends
  std::string err;
};

#ifdef _WIN32
// cmd.exe drops the outermost quotes of its command.
inline constexpr const char* kOuterQuote = "\"";

inline int exitStatus(int system_result) { return system_result; }

// The console writes text with CRLF line ends on Windows.
inline std::string consoleText(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}
#else
inline constexpr const char* kOuterQuote = "";

inline int exitStatus(int system_result) {
  return WIFEXITED(system_result) ? WEXITSTATUS(system_result) : -1;
}

inline std::string consoleText(std::string text) { return text; }
#endif

inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Runs the program with `arguments` in `folder`, its standard input read from `input`, and its
// standard output sent to `output_file`, or captured when that is empty. `shell_prefix` comes
// before the command in the shell's command line (POSIX only).
inline Invocation runProgram(const ScratchFolder& folder, const std::string& arguments,
                             const std::string& input = "", const std::string& output_file = "",
                             const std::string& shell_prefix = "") {
  const ScratchFolder captures;
  writeFile(captures / "in", input);
  writeFile(captures / "out", "");
  const std::string output = output_file.empty() ? (captures / "out").string() : output_file;
  std::string command = kOuterQuote + shell_prefix;
  if (!kEmulator.empty()) command.append(kEmulator).append(" ");
  command.append(quoted(kProgram.string())).append(" ").append(arguments);
  command.append(" < ").append(quoted((captures / "in").string()));
  command.append(" > ").append(quoted(output));
  command.append(" 2> ").append(quoted((captures / "err").string())).append(kOuterQuote);

  const auto started_in = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const int status = exitStatus(std::system(command.c_str()));
  std::filesystem::current_path(started_in);
  return {status, consoleText(readFile(captures / "out")), consoleText(readFile(captures / "err"))};
}

// "klasyfikator: LIST" and `rest`, LIST being the default list as the program shows it.
inline std::string aboutTheDefaultList(std::string_view rest) {
  std::string text = "klasyfikator: ";
  text.append(kDefaultList).append(rest);
  return text;
}

inline void writeOldResults(const ScratchFolder& folder) {
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    writeFile(folder / name, "old");
  }
}

// The three results of `folder`, "-" for each that is missing, joined by "|".
inline std::string setIn(const std::filesystem::path& folder) {
  std::string set;
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    const auto path = folder / name;
    set += (std::filesystem::exists(path) ? readFile(path) : "-") + "|";
  }
  return set;
}

inline void expectOldResults(const ScratchFolder& folder) {
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    EXPECT_EQ(readFile(folder / name), "old") << name;
  }
}

// A list of `count` lines, each `numeral`.
inline std::string listOf(int count, std::string_view numeral) {
  std::string list;
  for (int i = 0; i < count; ++i) list.append(numeral).append("\n");
  return list;
}

}  // namespace testing_support
