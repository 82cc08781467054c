/*
 * Pins the wording of the notices and both summaries by building Classification values by hand,
 * without reading a list. classified() gives a bare result and sampleResult() a full one, which
 * the summary tests share and alter. The JSON is parsed back instead of compared as text, and the
 * last test, built only with a Polish catalogue, checks that the columns hold in translation.
 */
#include "run/report.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "json_reader.hpp"
#include "test_support.hpp"
#include "text/message_catalogue.hpp"
#include "text/translation.hpp"

namespace {

using Notices = std::vector<std::string>;

// Sets only what decides between the notices about the limit; the other figures keep their
// defaults, and tests fill in what they need.
Classification classified(std::uint64_t count, bool list_goes_on) {
  Classification result;
  result.tally.classified = count;
  result.list_goes_on = list_goes_on;
  return result;
}

// Each case sets the number classified against the limit. 998 of a default 1000 is a note, 4 of a
// chosen 5 a warning, and equality is silent unless a default limit left some of the list unread.
// The largest 64-bit limit shows that the number is printed in full, and the case without a limit
// that none is needed.
TEST(RunNotices, SpeakOnlyWhenNumeralsAreMissingOrLeftUnread) {
  // The advice that ends the warning about a chosen limit; the notes on the default limit do not
  // carry it.
  const std::string kHow = "; --all classifies every numeral, -n N sets how many";
  const struct {
    std::uint64_t classified;
    bool list_goes_on;
    std::optional<std::uint64_t> limit;
    bool limit_is_default;
    Notices notices;
  } cases[] = {
      {1000, false, 1000, true, {}},
      {998,
       false,
       1000,
       true,
       {"list.txt: note: the list holds only 998 numerals, fewer than the default 1000; all "
        "were classified"}},
      {4, false, 5, false, {"list.txt: warning: found 4 of the 5 numerals expected" + kHow}},
      {4,
       false,
       18446744073709551615u,
       false,
       {"list.txt: warning: found 4 of the 18446744073709551615 numerals expected" + kHow}},
      {1000,
       true,
       1000,
       true,
       {"list.txt: note: classified the first 1000 numerals only; the list holds more (--all "
        "classifies every one)"}},
      {5, true, 5, false, {}},  // a limit that the user chose is no surprise
      {7, false, std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runNotices(classified(c.classified, c.list_goes_on), "list.txt", c.limit,
                         c.limit_is_default),
              c.notices);
  }
}

// Holds the told notices against the total: 42 numerals with two noted leave "40 more numerals", 2
// with one noted leave "1 more numeral" in the singular, and 1 with one noted adds nothing. The
// remaining cases cover escaped bytes, a file name that needs quoting, and ordinals such as 11th,
// 112th and 121st.
TEST(OtherByteNotices, PlaceEveryNotedByteOtherThanABinaryDigitAndCountTheRest) {
  const struct {
    std::vector<OtherByte> others;
    std::uint64_t holding;
    std::string list;
    Notices notices;
  } cases[] = {
      {{{"x", 315, {3, 7}}, {"2", 316, {4, 1}}},
       42,
       "list.txt",
       {"list.txt:3:7: warning: the 316th numeral (position 315) holds 'x', counted as 0",
        "list.txt:4:1: warning: the 317th numeral (position 316) holds '2', counted as 0",
        "list.txt: warning: 40 more numerals hold bytes other than 0 and 1"}},
      {{{"O", 0, {1, 2}}},
       2,
       "standard input",
       {"standard input:1:2: warning: the 1st numeral (position 0) holds 'O', counted as 0",
        "standard input: warning: 1 more numeral holds bytes other than 0 and 1"}},
      {{{std::string(1, '\0'), 1, {3, 7}}},
       1,
       "a\nb",
       {"'a'$'\\n''b':3:7: warning: the 2nd numeral (position 1) holds '\\x00', counted as 0"}},
      {{{"\xff", 2, {3, 7}}},
       1,
       "l",
       {"l:3:7: warning: the 3rd numeral (position 2) holds '\\xff', counted as 0"}},
      {{{"'", 10, {3, 7}}},
       1,
       "l",
       {"l:3:7: warning: the 11th numeral (position 10) holds '\\x27', counted as 0"}},
      {{{"y", 111, {3, 7}}},
       1,
       "l",
       {"l:3:7: warning: the 112th numeral (position 111) holds 'y', counted as 0"}},
      {{{"y", 120, {3, 7}}},
       1,
       "l",
       {"l:3:7: warning: the 121st numeral (position 120) holds 'y', counted as 0"}},
  };
  // Each noted numeral is told by the run as it meets it; the rest are counted once it ends.
  for (const auto& c : cases) {
    // As many classified as the limit of 400 passed below, with the list at its end, so that no
    // notice about the limit joins those under test.
    Classification result = classified(400, false);
    result.tally.holding_other_bytes = c.holding;
    result.first_other_bytes = c.others;
    Notices told;
    // Put together in the order a run tells them: the noted bytes first, then what runNotices()
    // adds at the end.
    for (const OtherByte& other : c.others) told.push_back(otherByteNotice(other, c.list));
    const Notices after = runNotices(result, c.list, 400, false);
    told.insert(told.end(), after.begin(), after.end());
    EXPECT_EQ(told, c.notices);
  }
}

// A letter shown whole is told as the bytes it is, each counted as a 0; escaped, its first byte.
TEST(OtherByteNotices, TellALetterAsTheBytesItIs) {
  const OtherByte letter{"ą", 5, {1, 2}};
  EXPECT_EQ(otherByteNotice(letter, "l", Letters::kShown),
            "l:1:2: warning: the 6th numeral (position 5) holds 'ą', a character of 2 bytes, each "
            "counted as 0");
  EXPECT_EQ(otherByteNotice(letter, "l", Letters::kEscaped),
            "l:1:2: warning: the 6th numeral (position 5) holds '\\xc4', counted as 0");
  // \xc4 opens a character of two bytes, but \x41 cannot continue one. The text is therefore
  // escaped even under kShown, and only its first byte is told.
  const OtherByte invalid{"\xc4\x41", 5, {1, 2}};  // not UTF-8: a byte, even where letters show
  EXPECT_EQ(otherByteNotice(invalid, "l", Letters::kShown),
            "l:1:2: warning: the 6th numeral (position 5) holds '\\xc4', counted as 0");
}

// Covers the endings and their exceptions: 11 to 13 take "th", also after a hundred as in 111 to
// 113, while 21 to 23 and 101 go by their last digit again.
TEST(OtherByteReason, NamesTheNumeralByItsOrdinal) {
  const std::map<std::uint64_t, std::string> cases = {
      {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},
      {10, "10th"},   {11, "11th"},   {12, "12th"},   {13, "13th"},
      {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"},
      {111, "111th"}, {112, "112th"}, {113, "113th"}, {1000001, "1000001st"}};
  for (const auto& [number, ordinal] : cases) {
    // The position counts from 0, so the numeral called 1st stands at position 0.
    const OtherByte other{"x", number - 1, {1, 1}};
    EXPECT_EQ(otherByteReason(other), "the " + ordinal + " numeral (position " +
                                          std::to_string(number - 1) + ") holds 'x'");
  }
}

// Each character is told twice, escaped by default and then with letters shown. Only "ą" differs
// between the two; a byte that is not UTF-8, an apostrophe and plain ASCII come out the same both
// ways.
TEST(OtherByteReason, ShowsALetterWhereTheTerminalTakesUtf8AndElseItsFirstByte) {
  const struct {
    std::string character;
    std::string escaped;
    std::string shown;
  } cases[] = {
      {"ą", "'\\xc4'", "'ą'"},
      {"\xe2\x80\xae", "'\\xe2'", "'\\xe2'"},  // a direction override is no letter to show
      {"\xff", "'\\xff'", "'\\xff'"},
      {"'", "'\\x27'", "'\\x27'"},
      {"x", "'x'", "'x'"},
  };
  for (const auto& c : cases) {
    const OtherByte other{c.character, 4, {1, 2}};
    EXPECT_EQ(otherByteReason(other), "the 5th numeral (position 4) holds " + c.escaped);
    EXPECT_EQ(otherByteReason(other, Letters::kShown),
              "the 5th numeral (position 4) holds " + c.shown);
  }
}

// Gives each count a different value, so that a figure printed under the wrong label or key fails
// a test. The extremes are chosen to be awkward: the smallest numeral is too long for the text
// summary, and the largest holds control characters, quotes, a letter of two bytes and a byte that
// is not UTF-8.
Classification sampleResult() {
  Classification result = classified(1000, false);
  result.tally.even = 503;
  result.tally.divisible_by_8 = 121;
  result.tally.more_zeros = 480;
  result.tally.holding_other_bytes = 2;
  result.tally.longer_than_32 = 17;
  // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit a 32-bit
  // int.
  result.tally.smallest = -2147483647 - 1;
  result.smallest.position = 17;
  // A 1 and 100 zeros, 101 bytes: too long for the 40 characters of the text summary, yet given
  // whole in the JSON.
  result.smallest.numeral = NumeralExcerpt::of(std::string("1").append(100, '0'));
  result.tally.largest = 6;
  result.largest.position = 3;
  result.largest.numeral = NumeralExcerpt::of("0110\x1b]0;\"t\"\x07\xc5\x82\xff");
  return result;
}

// The first part fixes the whole text: numbers end at column 52, and each extreme's numeral stands
// on its own indented line. The second part takes the widest values and measures each line.
TEST(Summary, ShowsEveryFigureOnAnAlignedLineWithin80Columns) {
  const std::string text = summary(sampleResult());
  EXPECT_EQ(text,
            "numerals classified                             1000\n"
            "even value                                       503\n"
            "value divisible by 8                             121\n"
            "smallest value                           -2147483648\n"
            "  at position 17: 1000000000000000000...000000000000000000\n"
            "largest value                                      6\n"
            "  at position 3: 0110\\x1b]0;\"t\"\\x07\\xc5\\x82\\xff\n"
            "more 0s than other characters                    480\n"
            "holding bytes other than 0 and 1                   2\n"
            "longer than 32 digits                             17\n");
  Classification widest = sampleResult();
  widest.tally.classified = UINT64_MAX;
  widest.smallest.position = UINT64_MAX;
  // Each \x01 is shown as four characters, so this checks that the bound of 40 applies to the
  // escaped form. With a position of 20 digits, the line comes to 2 + 12 + 20 + 2 + 40 = 76
  // columns at most.
  widest.smallest.numeral = NumeralExcerpt::of(std::string(5000, '\x01'));
  const std::string wide = summary(widest);
  // Steps from one line end to the next, so text after a last '\n' would not be measured.
  for (std::size_t start = 0, end; (end = wide.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << wide.substr(start, end - start);
  }
}

TEST(SummaryJson, HoldsEveryFigureAndTheNumeralsAsTheyStand) {
  // The quotes in the list's name would end the JSON string early if they were not escaped, and
  // parsing would fail.
  const auto read = testing_support::parseJson(summaryJson(sampleResult(), "list \"1\".txt"));
  // Stops here if the text is not valid JSON, as the next line reads the parsed value.
  ASSERT_TRUE(read);
  const auto& json = *read;
  EXPECT_EQ(json["list"], "list \"1\".txt");
  EXPECT_EQ(json["numerals_classified"], 1000);
  EXPECT_EQ(json["even_value"], 503);
  EXPECT_EQ(json["value_divisible_by_8"], 121);
  EXPECT_EQ(json["more_zeros_than_other_characters"], 480);
  EXPECT_EQ(json["holding_bytes_other_than_0_and_1"], 2);
  EXPECT_EQ(json["longer_than_32_digits"], 17);
  EXPECT_EQ(json["smallest"]["value"], -2147483648LL);
  EXPECT_EQ(json["smallest"]["position"], 17);
  EXPECT_EQ(json["smallest"]["numeral"], std::string("1").append(100, '0'));
  EXPECT_EQ(json["smallest"]["length"], 101);
  EXPECT_EQ(json["smallest"]["shortened"], false);
  EXPECT_EQ(json["largest"]["value"], 6);
  EXPECT_EQ(json["largest"]["position"], 3);
  // Control characters in JSON's escapes, UTF-8 as it stands, other bytes as U+FFFD.
  EXPECT_EQ(json["largest"]["numeral"], "0110\x1b]0;\"t\"\x07\xc5\x82\xef\xbf\xbd");
  // Counts the bytes in the list, not those of the JSON string: \xff is 1 byte here, though the
  // U+FFFD that stands for it takes three.
  EXPECT_EQ(json["largest"]["length"], 15);
  // The list's name and the eight figures; a key added without a check here makes this fail.
  EXPECT_EQ(json.size(), 9u);
}

// Tries the longest numeral given whole and one byte more. At the bound, head and tail meet and
// make up the numeral, so there is no "numeral_end"; one byte beyond, the middle byte is left out
// and the two ends are given apart.
TEST(SummaryJson, ShortensOnlyANumeralLongerThanItsBoundAndSaysSo) {
  constexpr std::size_t kBound = 2 * NumeralExcerpt::kExcerptBytes;
  for (const std::size_t length : {kBound, kBound + 1}) {
    Classification result = sampleResult();
    std::string numeral(length, '0');  // 1, zeros, 1: its ends tell which bytes are given
    numeral.front() = '1';
    numeral.back() = '1';
    result.smallest.numeral = NumeralExcerpt::of(numeral);
    const auto json = testing_support::parseJson(summaryJson(result, "l"));
    ASSERT_TRUE(json);
    const auto& smallest = (*json)["smallest"];
    EXPECT_EQ(smallest["length"], length);
    if (length == kBound) {
      EXPECT_EQ(smallest["numeral"], numeral);
      EXPECT_EQ(smallest["shortened"], false);
      // The key must be absent, not empty: its presence goes with "shortened" being true.
      EXPECT_FALSE(smallest.contains("numeral_end"));
    } else {
      EXPECT_EQ(smallest["numeral"], numeral.substr(0, NumeralExcerpt::kExcerptBytes));
      EXPECT_EQ(smallest["numeral_end"], numeral.substr(length - NumeralExcerpt::kExcerptBytes));
      EXPECT_EQ(smallest["shortened"], true);
    }
  }
}

}  // namespace

#ifdef KLASYFIKATOR_POLISH_CATALOGUE
namespace {

// The summary's figures line up in any language: its labels are padded by characters, not bytes.
TEST(Summary, AlignsItsFiguresByCharactersInPolish) {
  const std::string mo = testing_support::readFile(KLASYFIKATOR_POLISH_CATALOGUE);
  const MessageCatalogue catalogue(mo);  // which reads its messages where `mo` holds them
  useCatalogue(&catalogue);
  const std::string text = summary(sampleResult());
  // Back to no catalogue before the checks, so that a failure cannot leave later tests with Polish
  // texts or with a pointer to a catalogue that has gone.
  useCatalogue(nullptr);
  // Guards against a hollow pass: if no label held a letter of several bytes, padding by bytes
  // would line up just as well.
  bool has_polish_letters = false;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.starts_with("  ")) continue;  // a numeral's line
    std::size_t characters = 0;
    // Counts the bytes that begin a character, leaving out those of the form 10xxxxxx that
    // continue one: "ą" is C4 85, of which only C4 counts, so 1 character in 2 bytes.
    for (const char byte : line) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    has_polish_letters = has_polish_letters || characters != line.size();
    // 32 for the label and 20 for the number, the widths that summary() sets.
    EXPECT_EQ(characters, 52u) << line;
  }
  EXPECT_TRUE(has_polish_letters) << text;
}

}  // namespace
#endif
