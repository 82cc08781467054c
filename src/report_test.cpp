/*
 * Checks the texts made from a Classification: the notices of a run, and the summary as text and
 * as JSON. The notice tests run through tables of cases on results from classified(), while
 * sampleResult() fills one in by hand for both summary tests, which are thus held to the same
 * figures. Notices and the text summary are compared whole, so a change of wording, spacing or
 * escaping has to be made here too.
 */
#include "report.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Notices = std::vector<std::string>;

// Fields not set here keep their defaults, which must mean that no other byte was found: the first
// test expects no notice of one.
Classification classified(std::uint64_t count, bool list_goes_on) {
  Classification result;
  result.classified = count;
  result.list_goes_on = list_goes_on;
  return result;
}

// A shortage is judged against the limit: 998 of 1000 warns, and with no limit (nullopt) 7
// numerals are no shortage. The limit 18446744073709551615 is the greatest 64-bit unsigned value
// and must be printed in full, not as a negative number.
TEST(RunNotices, SpeakOnlyWhenNumeralsAreMissingOrLeftUnread) {
  const struct {
    std::uint64_t classified;
    bool list_goes_on;
    std::optional<std::uint64_t> limit;
    bool limit_is_default;
    Notices notices;
  } cases[] = {
      {1000, false, 1000, true, {}},
      {998, false, 1000, true, {"warning: found 998 of the 1000 numerals expected"}},
      {4, false, 5, false, {"warning: found 4 of the 5 numerals expected"}},
      {4,
       false,
       18446744073709551615u,
       false,
       {"warning: found 4 of the 18446744073709551615 numerals expected"}},
      {1000,
       true,
       1000,
       true,
       {"note: classified the first 1000 numerals only; the list holds more (--all classifies "
        "every one)"}},
      {5, true, 5, false, {}},  // a limit that the user chose is no surprise
      {7, false, std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runNotices(classified(c.classified, c.list_goes_on), "list.txt", c.limit,
                         c.limit_is_default),
              c.notices);
  }
}

// The count of holding numerals includes the one named, so 42 gives "41 more numerals", 2 gives
// the singular "1 more numeral" and 1 drops the parenthesis. The quote character is escaped like
// the unprintable bytes, as it would otherwise look like the end of the quoted byte.
TEST(RunNotices, TellWhereTheFirstByteOtherThanABinaryDigitStands) {
  const struct {
    unsigned char byte;
    std::uint64_t holding;
    std::string list;
    std::string notice;
  } cases[] = {
      {'x', 42, "list.txt",
       "list.txt:3:7: numeral 315 holds 'x', counted as 0 (41 more numerals hold bytes other than "
       "0 and 1)"},
      {'2', 2, "-",
       "-:3:7: numeral 315 holds '2', counted as 0 (1 more numeral holds bytes other "
       "than 0 and 1)"},
      {0, 1, "a\nb", "'a'$'\\n''b':3:7: numeral 315 holds '\\x00', counted as 0"},
      {0xff, 1, "l", "l:3:7: numeral 315 holds '\\xff', counted as 0"},
      {'\'', 1, "l", "l:3:7: numeral 315 holds '\\x27', counted as 0"},
  };
  for (const auto& c : cases) {
    // With 400 classified, a limit of 400 and the list at its end, no other notice is due, so the
    // one about the byte must stand alone.
    Classification result = classified(400, false);
    result.holding_other_bytes = c.holding;
    result.first_other_byte = OtherByte{c.byte, 315, {3, 7}};
    EXPECT_EQ(runNotices(result, c.list, 400, false), Notices{c.notice});
  }
}

// The six counts differ from one another, so a report that swaps two of them fails.
Classification sampleResult() {
  Classification result = classified(1000, false);
  result.even = 503;
  result.divisible_by_8 = 121;
  result.pdpnkt1 = 480;
  result.holding_other_bytes = 2;
  result.longer_than_32 = 17;
  // Written as a difference because 2147483648 does not fit in an int, and the minus sign is
  // applied after the literal.
  result.minn = -2147483647 - 1;
  result.minnn = 17;
  // These 101 characters exceed kShownNumeralWidth, so both reports must shorten them, with the
  // dots counted in the width.
  result.smallest_numeral = NumeralExcerpt::of("1" + std::string(100, '0'));
  result.maxx = 6;
  result.maxxx = 3;
  // Printed raw, these bytes would set a terminal's title; both reports must show the escape and
  // bell bytes as text.
  result.largest_numeral = NumeralExcerpt::of("0110\x1b]0;\"t\"\x07");
  return result;
}

TEST(Summary, ShowsEveryFigureOnAnAlignedLine) {
  EXPECT_EQ(summary(sampleResult()),
            "numerals classified                             1000\n"
            "even value                                       503\n"
            "value divisible by 8                             121\n"
            "smallest value                           -2147483648  at position 17: "
            "1000000000000000000...000000000000000000\n"
            "largest value                                      6  at position 3: "
            "0110\\x1b]0;\"t\"\\x07\n"
            "more 0s than other characters                    480\n"
            "holding bytes other than 0 and 1                   2\n"
            "longer than 32 digits                             17\n");
}

TEST(SummaryJson, HoldsEveryFigureAsValidJson) {
  // parse() throws on malformed text, which fails the test before any figure is compared.
  const auto json = nlohmann::json::parse(summaryJson(sampleResult()));
  EXPECT_EQ(json["numerals_classified"], 1000);
  EXPECT_EQ(json["even_value"], 503);
  EXPECT_EQ(json["value_divisible_by_8"], 121);
  EXPECT_EQ(json["more_zeros_than_other_characters"], 480);
  EXPECT_EQ(json["holding_bytes_other_than_0_and_1"], 2);
  EXPECT_EQ(json["longer_than_32_digits"], 17);
  EXPECT_EQ(json["smallest"]["value"], -2147483648LL);
  EXPECT_EQ(json["smallest"]["position"], 17);
  EXPECT_EQ(json["smallest"]["numeral"], "1000000000000000000...000000000000000000");
  EXPECT_EQ(json["largest"]["value"], 6);
  EXPECT_EQ(json["largest"]["position"], 3);
  // The parsed string still holds a backslash followed by x1b, so the numeral is escaped for
  // display first and then once more for JSON.
  EXPECT_EQ(json["largest"]["numeral"], "0110\\x1b]0;\"t\"\\x07");
  // Six counts and the two objects "smallest" and "largest"; a member added to the report needs
  // its own check above.
  EXPECT_EQ(json.size(), 8u);
}

}  // namespace
