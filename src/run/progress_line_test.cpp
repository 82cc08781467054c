/*
 * Checks the exact bytes that the progress line sends, with a clock set by hand and a string
 * stream as the terminal. One test instead forks a child that ends by a signal, and reads through
 * a pipe what the clean-up writes to standard error.
 */
#include "run/progress_line.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "results/interrupt_cleanup.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using std::chrono::milliseconds;
using Time = std::chrono::steady_clock::time_point;

// A clock that says what the test sets.
struct TestClock {
  Time now{};
  // The function returned reads `now` through `this`, so the TestClock must stay where it is and
  // outlive the line that uses it. The tests declare it first for that reason.
  ProgressLine::Clock clock() {
    return [this] { return now; };
  }
};

// Steps on both sides of each limit: 1999 ms is silent and 2000 ms shows; that sets the next
// change to 2250 ms, so 2249 ms is silent again. At 2250 ms, 6 MiB read make 2.67 MiB/s, which
// whole-number division shows as 2.
TEST(ProgressLine, ShowsAfterTwoSecondsAndChangesAtMostFourTimesASecond) {
  TestClock time;
  std::ostringstream terminal;
  ProgressLine line(&terminal, 8u << 20, time.clock());
  const struct {
    int at_ms;
    std::uint64_t bytes, numerals;
    std::string shown;  // what the terminal gets
  } steps[] = {
      {1999, 1u << 20, 10, ""},
      {2000, 4u << 20, 400,
       "\rklasyfikator: read 4 of 8 MiB (50%), 400 numerals classified, 2 MiB/s"},
      {2249, 5u << 20, 500, ""},
      {2250, 6u << 20, 600,
       "\rklasyfikator: read 6 of 8 MiB (75%), 600 numerals classified, 2 MiB/s"},
      {4000, 8u << 20, 10000,
       "\rklasyfikator: read 8 of 8 MiB (100%), 10000 numerals classified, 2 MiB/s"},
  };
  for (const auto& step : steps) {
    time.now = Time{} + milliseconds(step.at_ms);
    // Emptied before each step, so that the comparison sees only what this update wrote.
    terminal.str("");
    line.update(step.bytes, step.numerals);
    EXPECT_EQ(terminal.str(), step.shown) << step.at_ms;
  }
  terminal.str("");
  line.erase();
  EXPECT_EQ(terminal.str(),
            std::string("\r") + std::string(steps[4].shown.size() - 1, ' ') + "\r");  // the longest
  terminal.str("");
  line.update(1, 1);
  line.erase();
  EXPECT_EQ(terminal.str(), "");  // erased for good
}

// The second line is shorter by the five digits between 123456 and 9, so five spaces follow it.
// The closing brace runs the destructor, whose erasure still spans the first line's width.
TEST(ProgressLine, TellsOfAPipeWithoutItsSizeAndCoversALongerLineBefore) {
  TestClock time;
  std::ostringstream terminal;
  {
    ProgressLine line(&terminal, std::nullopt, time.clock());
    time.now += milliseconds(3000);
    line.update(30u << 20, 123456);
    time.now += milliseconds(1000);
    line.update(40u << 20, 9);
  }
  const std::string first = "klasyfikator: read 30 MiB, 123456 numerals classified, 10 MiB/s";
  const std::string second = "klasyfikator: read 40 MiB, 9 numerals classified, 10 MiB/s";
  EXPECT_EQ(terminal.str(), std::string("\r") + first + std::string("\r") + second +
                                std::string(first.size() - second.size(), ' ') + "\r" +
                                std::string(first.size(), ' ') + "\r");
}

TEST(ProgressLine, SaysNothingOfAShortRunOrWithoutATerminal) {
  TestClock time;
  std::ostringstream terminal;
  {
    ProgressLine line(&terminal, 100u, time.clock());
    time.now += milliseconds(1500);
    line.update(100, 10);
  }
  EXPECT_EQ(terminal.str(), "");
  ProgressLine none(nullptr, 100u, time.clock());
  time.now += milliseconds(5000);
  none.update(100, 10);  // nowhere to write, and no crash
}

#ifndef _WIN32
// A signal that ends the run takes the line off the terminal too: once the clean-up has removed
// the run's files, it writes over the line on standard error.
TEST(ProgressLine, IsTakenOffTheTerminalByASignalThatEndsTheRun) {
  const testing_support::ScratchFolder folder;
  testing_support::writeFile(folder / "scratch.tmp", "");
  // 50 of 100 bytes: the amount read rounds down to 0 MiB, the size rounds up to 1 MiB, and the
  // percentage is taken from the bytes themselves.
  const std::string shown = "klasyfikator: read 0 of 1 MiB (50%), 5 numerals classified, 0 MiB/s";
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_ends[1], STDERR_FILENO);
    const platform::Folder open_folder(folder.path());
    const std::filesystem::path name = "scratch.tmp";
    const interrupt_cleanup::TemporaryFile registration(open_folder, name);
    TestClock time;
    // The line goes to this stream, not to the pipe, so the parent receives only what is written
    // to standard error as the signal ends the child.
    std::ostringstream terminal;
    ProgressLine line(&terminal, 100, time.clock());
    time.now += milliseconds(3000);
    line.update(50, 5);
    ::raise(SIGINT);
    ::_exit(1);  // reached only if the signal did nothing
  }
  ::close(pipe_ends[1]);
  std::string said;
  char buffer[4096];
  // The read ends with 0 once the last writing end is closed; that is why the parent closes its
  // own before the loop.
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must die of SIGINT itself; an ordinary exit, such as the _exit(1) above, fails here.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  std::string erasure(shown.size() + 2, ' ');
  erasure.front() = erasure.back() = '\r';
  EXPECT_EQ(said, erasure);
  EXPECT_FALSE(std::filesystem::exists(folder / "scratch.tmp"));
}
#endif

}  // namespace
