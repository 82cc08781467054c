/*
 * Checks how text is made fit to show: raw bytes as escapes or letters, numerals shortened to a
 * width, file names quoted in shell style, and strings written as JSON. Where a test has many
 * cases, they stand in a local table of inputs and expected texts, and a failure prints the case
 * it came from. The last JSON test has no expected text: it sends strings through jsonString() and
 * a parser and compares what comes back.
 */
#include "text/display_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json_reader.hpp"

namespace {

// The NUL case passes its length, because a std::string made from a bare literal would end at the
// NUL. The literal is split there so that the 0 after it is not read as part of the octal escape.
TEST(EscapedBytes, LeavesOnlyPrintableAscii) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"0101", "0101"},
      {"1x0.O", "1x0.O"},
      {std::string("1\0"
                   "0",
                   3),
       "1\\x000"},
      {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
      {"\xff\x80\x7f", "\\xff\\x80\\x7f"},
      {"a\\x41", "a\\x5cx41"},  // a backslash of the list can't pass for an escape
  };
  for (const auto& c : cases) EXPECT_EQ(escapedBytes(c.bytes), c.shown) << c.shown;
}

// Being valid UTF-8 is not enough to be shown: U+009B, U+202E, U+200B and U+FEFF are well formed
// and still come out escaped in both modes. The bytes c0 af spell "/" in two bytes where one is
// enough, which UTF-8 forbids, so they are escaped as invalid.
TEST(EscapedBytes, ShowsLettersAsLettersWhereTheTerminalTakesUtf8) {
  const struct {
    std::string what;
    std::string bytes;
    std::string escaped;  // in the C locale
    std::string shown;    // where the terminal takes UTF-8
  } cases[] = {
      {"Polish letters", "1ą0Ż", "1\\xc4\\x850\\xc5\\xbb", "1ą0Ż"},
      {"a character beyond the BMP", "\xf0\x9f\x98\x80", "\\xf0\\x9f\\x98\\x80",
       "\xf0\x9f\x98\x80"},
      {"an ESC byte", "1\x1b[2J", "1\\x1b[2J", "1\\x1b[2J"},
      {"an invalid byte",
       "1\xff"
       "0",
       "1\\xff0", "1\\xff0"},
      {"a sequence cut short", "1\xc4", "1\\xc4", "1\\xc4"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
      {"a C1 control", "\xc2\x9b", "\\xc2\\x9b", "\\xc2\\x9b"},
      {"a right-to-left override",
       "1\xe2\x80\xae"
       "0",
       "1\\xe2\\x80\\xae0", "1\\xe2\\x80\\xae0"},
      {"a zero-width space", "\xe2\x80\x8b", "\\xe2\\x80\\x8b", "\\xe2\\x80\\x8b"},
      {"a byte-order mark", "\xef\xbb\xbf", "\\xef\\xbb\\xbf", "\\xef\\xbb\\xbf"},
      {"a backslash", "\\ą", "\\x5c\\xc4\\x85", "\\x5cą"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapedBytes(c.bytes), c.escaped) << c.what;
    EXPECT_EQ(escapedBytes(c.bytes, Letters::kShown), c.shown) << c.what;
  }
}

TEST(CharacterAt, TakesAWholeCharacterOrOneByte) {
  EXPECT_EQ(characterAt("1ą0", 1), "ą");
  EXPECT_EQ(characterAt("1ą0", 2), "\x85");  // a continuation byte alone
  // A lead byte whose continuation is missing comes back alone.
  EXPECT_EQ(characterAt("1\xc4", 1), "\xc4");
  EXPECT_EQ(characterAt("x", 0), "x");
}

TEST(ShownShortened, CountsALetterAsOneCharacter) {
  const std::string numeral = "ąąąąą" + std::string(30, '1') + "żżżżż";  // 40 characters
  // The size passed is 50 bytes, but the 40 characters fit a width of 40, so nothing is cut.
  EXPECT_EQ(shownShortened(numeral, "", numeral.size(), 40, Letters::kShown), numeral);
  // The three dots leave 6 of the 9 columns, 3 for each end.
  EXPECT_EQ(shownShortened(numeral, "", numeral.size(), 9, Letters::kShown), "ąąą...żżż");
}

// The width less three dots is shared between the ends, the odd column going to the start: width 8
// leaves 5, so 3 and 2. An escape takes four columns and is dropped whole when its share is too
// small, so the result may be narrower than the width, as "...01" is.
TEST(ShownShortened, KeepsBothEndsAndCutsOnlyBetweenWholeEscapes) {
  const std::string long_digits =
      std::string(19, '1') + std::string(50, '0') + std::string(18, '1');
  const struct {
    std::string numeral;
    std::size_t width;
    std::string shown;
  } cases[] = {
      {"0101", 5, "0101"},
      {"01010", 5, "01010"},
      {"0101011", 5, "0...1"},
      {"1234567890", 8, "123...90"},
      {"\x1b\x1b"
       "01",
       8, "...01"},  // no room for a whole escape before the gap
      {"01\x1b\x1b\x1b", 11, "01...\\x1b"},
      {long_digits, 40, std::string(19, '1') + "..." + std::string(18, '1')},
  };
  for (const auto& c : cases) {
    // The 87 digits of long_digits split into a head of 80 and a tail of 7, so 11 of the 18 last
    // digits shown must come from the head. Shorter numerals leave the tail empty.
    const std::string head = c.numeral.substr(0, 80);
    EXPECT_EQ(shownShortened(head, c.numeral.substr(head.size()), c.numeral.size(), c.width),
              c.shown)
        << c.numeral;
  }
}

TEST(ShownShortened, WorksFromTheEndsOfAHugeNumeral) {
  // (Appended piece by piece: GCC 12 warns wrongly of "x" + std::string.)
  const std::string head = std::string(1, '\x01').append(39, '1');
  // The 80 bytes given stand for a million. Of the 37 columns beside the dots, the start gets 19
  // (an escape and 15 ones) and the end 18 (14 zeros and an escape).
  const std::string tail = std::string(39, '0').append("\x02");
  EXPECT_EQ(shownShortened(head, tail, 1'000'000, 40),
            std::string("\\x01").append(15, '1').append("...").append(14, '0').append("\\x02"));
}

// Spaces and Polish letters alone don't cause quoting. Once a control character does, it goes into
// its own $'...' and the plain runs between into '...', with a single quote written as '\''.
TEST(QuotedFileName, QuotesOnlyNamesWithControlCharacters) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"lists/liczby.txt", "lists/liczby.txt"},
      {"my list.txt", "my list.txt"},
      {"zażółć.txt", "zażółć.txt"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\tx", "$'\\t''x'"},
      {"it's\r", "'it'\\''s'$'\\r'"},
      {"\x1b[2J", "$'\\033''[2J'"},
      {"\a\b\v\f", "$'\\a'$'\\b'$'\\v'$'\\f'"},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedFileName(c.name), c.shown) << c.shown;
}

TEST(JsonString, EscapesQuotesAndBackslashes) {
  EXPECT_EQ(jsonString("0101"), "\"0101\"");
  EXPECT_EQ(jsonString("a\"b\\x1b"), "\"a\\\"b\\\\x1b\"");
}

TEST(JsonString, IsReadBackByAParserAsEveryAsciiByteItHolds) {
  // NUL is among the bytes tried, so the text is built by appending characters, which keeps it.
  // The 0 after the byte would show an escape that swallows its neighbour.
  for (int byte = 0; byte < 0x80; ++byte) {
    std::string text = "1";
    text += static_cast<char>(byte);
    text += '0';
    const std::string json = jsonString(text);
    const auto value = testing_support::parseJson(json);
    // Stops the test here when parsing fails, since the next line reads the value.
    ASSERT_TRUE(value) << byte << ": " << json;
    EXPECT_EQ(*value, text) << byte << ": " << json;
  }
}

}  // namespace
