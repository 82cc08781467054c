#include "report.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

Classification classified(std::uint64_t count, bool list_goes_on) {
  Classification result;
  result.classified = count;
  result.list_goes_on = list_goes_on;
  return result;
}

TEST(RunNotice, SpeaksOnlyWhenNumeralsAreMissingOrLeftUnread) {
  const struct {
    std::uint64_t classified;
    bool list_goes_on;
    std::uint64_t limit;
    bool limit_is_default;
    std::string notice;
  } cases[] = {
      {1000, false, 1000, true, ""},
      {998, false, 1000, true, "warning: found 998 of the 1000 numerals expected"},
      {4, false, 5, false, "warning: found 4 of the 5 numerals expected"},
      {1000, true, 1000, true,
       "note: classified the first 1000 numerals only; the list holds more (--all classifies "
       "every one)"},
      {5, true, 5, false, ""},  // a limit that the user chose is no surprise
      {7, false, kWholeList, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runNotice(classified(c.classified, c.list_goes_on), c.limit, c.limit_is_default),
              c.notice);
  }
}

TEST(Summary, ShowsEveryFigureOnAnAlignedLine) {
  Classification result = classified(1000, false);
  result.even = 503;
  result.divisible_by_8 = 121;
  result.pdpnkt1 = 480;
  result.minn = -2147483647 - 1;
  result.minnn = 17;
  result.smallest_numeral = "1000000000000000000...000000000000000000";
  result.maxx = 6;
  result.maxxx = 3;
  result.largest_numeral = "0110";
  EXPECT_EQ(summary(result),
            "numerals classified                             1000\n"
            "even value                                       503\n"
            "value divisible by 8                             121\n"
            "smallest value                           -2147483648  at position 17: "
            "1000000000000000000...000000000000000000\n"
            "largest value                                      6  at position 3: 0110\n"
            "more 0s than other characters                    480\n");
}

}  // namespace
