/*
 * Checks the compared form together with the traits, cutting each text of the table in two at
 * every position, so that whatever the normaliser carries from one call to the next is tried at
 * each byte. The traits are read after finish(), which can still change them.
 */
#include "check/result_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the compared form of `text`, given in two pieces cut at `cut`, and its traits.
std::pair<std::string, TextTraits> normalisedInTwo(std::string_view text, std::size_t cut,
                                                   bool exact) {
  TextNormaliser normaliser(exact);
  std::string out, piece;
  out += normaliser.normalised(text.substr(0, cut), piece);
  out += normaliser.normalised(text.substr(cut), piece);
  normaliser.finish(out);
  return {out, normaliser.traits()};
}

TextTraits traits(std::initializer_list<bool TextTraits::*> set) {
  TextTraits traits;
  // Traits not listed stay false, so comparing the whole struct also catches one set wrongly.
  for (const auto trait : set) traits.*trait = true;
  return traits;
}

TEST(TextNormaliser, TakesOutWhatEditorsAddWhereverTheTextIsCut) {
  using T = TextTraits;
  // A lone CR is kept within a line, as in "1\r0\n", but at the text's end it counts as a line
  // end: "10\r\n0\r" has final_line_end and "10\r\n0" has not, though both compare as "10\n0\n".
  const struct {
    std::string text;
    std::string compared;
    TextTraits traits;
  } cases[] = {
      {"10\n0\n", "10\n0\n", traits({&T::lf_alone, &T::final_line_end})},
      {"10\r\n0\r\n", "10\n0\n", traits({&T::crlf, &T::final_line_end})},
      {"10\r\n0", "10\n0\n", traits({&T::crlf})},
      {"10\r\n0\r", "10\n0\n", traits({&T::crlf, &T::final_line_end})},
      {"10\n0", "10\n0\n", traits({&T::lf_alone})},
      {"\xef\xbb\xbf"
       "10\n",
       "10\n", traits({&T::byte_order_mark, &T::lf_alone, &T::final_line_end})},
      {"10 \t\n0  ", "10\n0\n", traits({&T::lf_alone, &T::trailing_spaces})},
      {"10 \r\n", "10\n", traits({&T::crlf, &T::trailing_spaces, &T::final_line_end})},
      {"1 0\n", "1 0\n", traits({&T::lf_alone, &T::final_line_end})},  // a difference, kept
      {"1\r0\n", "1\r0\n", traits({&T::lf_alone, &T::final_line_end})},
      {"\n\n", "\n\n", traits({&T::lf_alone, &T::final_line_end})},
      {"\xef\xbb", "\xef\xbb\n", {}},  // too short for a mark
      {"\xef\xbb"
       "1\n",
       "\xef\xbb"
       "1\n",
       traits({&T::lf_alone, &T::final_line_end})},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      const auto [compared, found] = normalisedInTwo(c.text, cut, false);
      EXPECT_EQ(compared, c.compared) << c.text << " cut at " << cut;
      EXPECT_EQ(found, c.traits) << c.text << " cut at " << cut;
    }
  }
}

TEST(TextNormaliser, KeepsASpaceRunWithinALineThoughLongerThanItHolds) {
  const std::string text = "1" + std::string(100, ' ') + "0\n";
  // The cut leaves 49 spaces held; 15 of the next 51 fill the 64 kept, and the others are only
  // noted. The 0 then lets those 64 through, whereas a line end drops the whole run.
  EXPECT_EQ(normalisedInTwo(text, 50, false).first, "1" + std::string(64, ' ') + "0\n");
  EXPECT_EQ(normalisedInTwo("1" + std::string(100, ' ') + "\n", 50, false).first, "1\n");
}

TEST(TextNormaliser, WhenExactPassesEveryByte) {
  for (const std::string& text : {std::string("\xef\xbb\xbf"
                                              "10 \r\n0"),
                                  std::string("1\0\n", 3), std::string()}) {
    // The first text ends without a line end, so this also shows that finish() adds none when
    // exact.
    EXPECT_EQ(normalisedInTwo(text, text.size() / 2, true).first, text);
  }
}

}  // namespace
