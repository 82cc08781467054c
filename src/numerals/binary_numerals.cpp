/*
 * Computes the reversal, the 32-bit value and the zero majority of a numeral straight from its
 * bytes, without checking them.
 */
#include "numerals/binary_numerals.hpp"

#include <algorithm>
#include <cstddef>

std::string inwersja(std::string_view numeral) { return {numeral.rbegin(), numeral.rend()}; }

std::int32_t naDziesietny(std::string_view numeral) {
  constexpr std::size_t kValueDigits = 32;
  // Never underflows: 40 digits drop 8, while 5 digits drop 5 - 5 = 0.
  const std::size_t dropped = numeral.size() - std::min(numeral.size(), kValueDigits);
  std::uint32_t bits = 0;
  for (const char digit : numeral.substr(dropped)) {
    bits = (bits << 1) | (digit == '1' ? 1U : 0U);
  }
  return static_cast<std::int32_t>(bits);  // two's complement, as C++20 defines it
}

bool czyWiecej(std::string_view numeral) {
  const auto zeros = static_cast<std::size_t>(std::count(numeral.begin(), numeral.end(), '0'));
  return zeros > numeral.size() - zeros;
}
