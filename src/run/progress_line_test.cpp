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
       "\rklasyfikator: bytes read: 4194304 of 8388608 (50%), numerals classified: 400, 2 MiB/s"},
      {2249, 5u << 20, 500, ""},
      {2250, 6u << 20, 600,
       "\rklasyfikator: bytes read: 6291456 of 8388608 (75%), numerals classified: 600, 2 MiB/s"},
      {4000, 8u << 20, 10000,
       "\rklasyfikator: bytes read: 8388608 of 8388608 (100%), numerals classified: 10000, 2 "
       "MiB/s"},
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
  const std::string first =
      "klasyfikator: bytes read: 31457280, numerals classified: 123456, 10 MiB/s";
  const std::string second = "klasyfikator: bytes read: 41943040, numerals classified: 9, 10 MiB/s";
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
