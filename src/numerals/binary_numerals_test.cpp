/*
 * Checks reversal, value and zero majority against tables of numerals and expected results,
 * printing the numeral when a row fails. The rows lean on the edges: empty text, foreign
 * characters, and lengths around 32 digits.
 */
#include "numerals/binary_numerals.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

const std::string k32Ones(32, '1');
const std::string kSignBitOnly = "1" + std::string(31, '0');
// Its only 1 is the 33rd digit from the right, so it falls outside the value but still counts
// against the zeros.
const std::string k33Digits = "1" + std::string(32, '0');

TEST(Inwersja, ReversesTheCharacters) {
  const struct {
    std::string numeral;
    std::string reversed;
  } cases[] = {{"", ""}, {"0", "0"}, {"0011", "1100"}, {"10x2", "2x01"}, {"110", "011"}};
  for (const auto& c : cases) EXPECT_EQ(inwersja(c.numeral), c.reversed) << c.numeral;
}

TEST(NaDziesietny, ReadsBinaryDigits) {
  const struct {
    std::string numeral;
    std::int32_t value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"1", 1},
      {"1000", 8},
      {"00101", 5},  // leading zeros add nothing
      {"12", 2},     // a character other than 0 or 1 counts as 0
      {"1a1", 5},
      {" 1", 1},
      {"0" + std::string(31, '1'), INT32_MAX},
      {kSignBitOnly, INT32_MIN},  // a 1 as 32nd digit makes the value negative
      {k32Ones, -1},
      {k33Digits, 0},  // digits past the 32nd are dropped
      {"1" + k32Ones, -1},
      {std::string(100, '1') + std::string(28, '0') + "0110", 6},  // only the last 32 count
  };
  for (const auto& c : cases) EXPECT_EQ(naDziesietny(c.numeral), c.value) << c.numeral;
}

TEST(NaDziesietny, ValueOfAHugeNumeralComesFromItsLast32Digits) {
  std::string numeral(5'000'000, '1');
  // The tail is 1 + 30 + 1 = 32 characters, exactly the window that is read, so none of the ones
  // before it reaches the result.
  numeral += "0" + std::string(30, '0') + "1";
  EXPECT_EQ(naDziesietny(numeral), 1);
}

TEST(CzyWiecej, TellsWhetherZerosOutnumberTheRest) {
  const struct {
    std::string numeral;
    bool more_zeros;
  } cases[] = {
      {"", false},   {"0", true},   {"1", false},    {"01", false},     {"001", true},
      {"0x", false}, {"00x", true}, {"0a0b", false}, {"000111", false}, {k33Digits, true},
  };
  for (const auto& c : cases) EXPECT_EQ(czyWiecej(c.numeral), c.more_zeros) << c.numeral;
}

TEST(BinaryNumerals, LeaveTheCallersStringAlone) {
  std::string numeral = "0010x1";
  EXPECT_EQ(inwersja(numeral), "1x0100");
  // The x counts as 0, so this reads 001001, which is 8 + 1.
  EXPECT_EQ(naDziesietny(numeral), 9);
  // Three zeros against three other characters is a tie, which gives false.
  EXPECT_FALSE(czyWiecej(numeral));
  EXPECT_EQ(numeral, "0010x1");
}

}  // namespace
