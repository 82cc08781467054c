#include "run/progress_line.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using std::chrono::milliseconds;
using Time = std::chrono::steady_clock::time_point;

// A clock that says what the test sets.
struct TestClock {
  Time now{};
  ProgressLine::Clock clock() {
    return [this] { return now; };
  }
};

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

}  // namespace
