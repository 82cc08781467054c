/*
 * Runs pairs of texts through LineComparison and checks the first difference, the line counts, the
 * NUL flag and the traits. compared() cuts both sides to one piece size: TrickleSource limits each
 * read of the found bytes, and the expected text goes to compare() in slices before finish() ends
 * it. Only the found bytes are normalised, so expected texts must already be in compared form.
 */
#include "check/line_comparison.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A file's bytes, read at most `most` at a time.
class TrickleSource final : public ByteSource {
 public:
  TrickleSource(std::string bytes, std::size_t most) : bytes_(std::move(bytes)), most_(most) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    // This is 0 once all is given, which the comparison takes as the end of the file, so `most`
    // must be above 0.
    const std::size_t count = std::min({capacity, most_, bytes_.size() - given_});
    std::memcpy(buffer, bytes_.data() + given_, count);
    given_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t most_;
  std::size_t given_ = 0;
};

// Compares `found` with `expected` (in its compared form), each given in pieces of `piece` bytes.
Comparison compared(const std::string& expected, const std::string& found, std::size_t piece,
                    LineComparison::Matching matching = LineComparison::Matching::kAsDiff) {
  TrickleSource source(found, piece);
  LineComparison comparison(source, false, matching);
  // An empty `expected` makes no call here and leaves all the reading to finish().
  for (std::size_t at = 0; at < expected.size(); at += piece) {
    comparison.compare(std::string_view(expected).substr(at, piece));
  }
  return comparison.finish();
}

std::string numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::to_string(i) + "\n";
  return text;
}

using Kind = FirstDifference::Kind;

TEST(LineComparison, FindsTheFirstDifferenceAndCountsLinesAsDiffDoes) {
  // Hunks parted by a line that agrees are counted apart: in the row with X and Y, 3 is missing, 7
  // became X and Y is extra, which gives {1, 1, 1}. The rows of 600 and 1000 lines outgrow the
  // window of 256: the 1000 changed lines are counted as 256 three times, then 232.
  const struct {
    std::string expected;
    std::string found;
    std::optional<Kind> kind;  // absent: agrees
    std::uint64_t line;
    std::string expected_line, found_line;
    LineCounts counts;
  } cases[] = {
      {"1\n10\n", "1\n10\n", {}, 0, "", "", {}},
      {"", "", {}, 0, "", "", {}},
      {"1\n10\n", "1\r\n10", {}, 0, "", "", {}},
      {"1\n10\n", "1\n10\n\n\n", {}, 0, "", "", {}},
      {std::string("1\0\n", 3), std::string("1\0\n", 3), {}, 0, "", "", {}},
      {"1\n10\n100\n", "1\n11\n100\n", Kind::kChanged, 2, "10", "11", {0, 0, 1}},
      {"1\n10\n100\n", "1\n100\n", Kind::kMissing, 2, "10", "", {1, 0, 0}},
      {"1\n10\n100\n", "1\n10\n111\n100\n", Kind::kExtra, 3, "", "111", {0, 1, 0}},
      {"1\n10\n", "", Kind::kMissing, 1, "1", "", {2, 0, 0}},
      {"1\n10\n", "1\n", Kind::kMissing, 2, "10", "", {1, 0, 0}},
      {"", "1\n", Kind::kExtra, 1, "", "1", {0, 1, 0}},
      {"1\n10\n", "1\n10\nX\n\n", Kind::kExtra, 3, "", "X", {0, 1, 0}},
      {"1\n10\n", "1\n10\n\nX\n", Kind::kExtra, 3, "", "", {0, 2, 0}},
      {"1\n10\n", "1\n1", Kind::kChanged, 2, "10", "1", {0, 0, 1}},
      {"0\n0\n0\n1\n", "0\n0\n1\n", Kind::kMissing, 3, "0", "", {1, 0, 0}},
      {numbered(1, 10), "1\n2\n4\n5\n6\nX\n8\n9\nY\n10\n", Kind::kMissing, 3, "3", "", {1, 1, 1}},
      {numbered(1, 600), numbered(101, 600), Kind::kMissing, 1, "1", "", {100, 0, 0}},
      {numbered(1, 1000), numbered(2001, 3000), Kind::kChanged, 1, "1", "2001", {0, 0, 1000}},
      // Where a line's next ones differ too, the longest common subsequence keeps it.
      {"a\n9\n2\n8\nb\n", "a\n2\ny\n8\nb\n", Kind::kMissing, 2, "9", "", {1, 1, 0}},
      {"0\n2\n0\n0\n2\n0\n1\n", "0\n0\ny\n0\n2\n0\n", Kind::kMissing, 2, "2", "", {2, 1, 0}},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
      const Comparison found = compared(c.expected, c.found, piece);
      const std::string shown = c.found.substr(0, 30) + " in pieces of " + std::to_string(piece);
      EXPECT_EQ(found.lines, c.counts) << shown;
      // The row with a NUL in both texts passes because they agree there: found bytes are searched
      // for a NUL only once the texts have parted.
      EXPECT_FALSE(found.not_text) << shown;
      ASSERT_EQ(found.first.has_value(), c.kind.has_value()) << shown;
      if (!c.kind) continue;
      EXPECT_EQ(found.first->kind, *c.kind) << shown;
      EXPECT_EQ(found.first->line, c.line) << shown;
      EXPECT_EQ(found.first->expected.head, c.expected_line) << shown;
      EXPECT_EQ(found.first->found.head, c.found_line) << shown;
    }
  }
}

TEST(LineComparison, MatchesLinesByNumberWhereEachMeansSomethingOfItsOwn) {
  // Matched as diff does, the 9 would pair up and leave one line missing and one extra; by number,
  // both lines are changed.
  const Comparison swapped = compared("3\n9\n", "9\n3\n", 1, LineComparison::Matching::kByNumber);
  ASSERT_TRUE(swapped.first);
  EXPECT_EQ(swapped.first->kind, Kind::kChanged);
  EXPECT_EQ(swapped.first->expected.head, "3");
  EXPECT_EQ(swapped.first->found.head, "9");
  EXPECT_EQ(swapped.lines, (LineCounts{0, 0, 2}));
  const Comparison empty = compared("3\n9\n", "", 1, LineComparison::Matching::kByNumber);
  EXPECT_EQ(empty.lines, (LineCounts{2, 0, 0}));
}

TEST(LineComparison, TellsALongLineByItsEndsAndItsLength) {
  const std::string digits(100000, '1');
  const Comparison found = compared(digits + "0\n" + "1\n", digits + "1\n" + "1\n", 4096);
  ASSERT_TRUE(found.first);
  EXPECT_EQ(found.first->kind, Kind::kChanged);
  EXPECT_EQ(found.first->expected.head, digits.substr(0, LineExcerpt::kKept));
  // Both heads are the same, so the tail has to show the difference: its 48 bytes are 47 ones and
  // the 0.
  EXPECT_EQ(found.first->expected.tail, digits.substr(0, LineExcerpt::kKept - 1) + "0");
  EXPECT_EQ(found.first->found.tail, digits.substr(0, LineExcerpt::kKept));
  EXPECT_EQ(found.first->expected.length, 100001u);
  EXPECT_EQ(found.lines, (LineCounts{0, 0, 1}));
}

TEST(LineComparison, StopsAtTheFirstNulWhereTheTextsPart) {
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 16}) {
    // The first byte already differs, and the NUL there ends the reading after a single read.
    const Comparison found = compared("1\n10\n", std::string(1 << 20, '\0'), piece);
    EXPECT_TRUE(found.not_text);
  }
}

TEST(LineComparison, TellsWhatTheFileHeldBesidesItsLines) {
  // Reads of 2 bytes cut the mark after its second byte and part the CR from its LF. The literal
  // is split after \xbf because the 1 that follows would be taken as a further hex digit.
  const Comparison found = compared("1\n",
                                    "\xef\xbb\xbf"
                                    "1 \r\n\n",
                                    2);
  EXPECT_FALSE(found.first);
  EXPECT_TRUE(found.found.byte_order_mark);
  EXPECT_TRUE(found.found.crlf);
  EXPECT_TRUE(found.found.trailing_spaces);
  EXPECT_TRUE(found.found.blank_last_lines);
}

}  // namespace
