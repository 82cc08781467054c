// The classification of a list: which numerals have an even value or one divisible by 8, where
// the smallest and the largest value stand, and how many numerals hold mostly zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "byte_streams.hpp"
#include "numeral_scanner.hpp"

// A limit that classifies every numeral of a list.
inline constexpr std::uint64_t kWholeList = std::numeric_limits<std::uint64_t>::max();

// What a classification found. Positions count the numerals of the list from 0. The extremes
// are those of the first numeral until a later one beats them strictly, so each position is that
// of the first occurrence of its value; with no numeral classified they mean nothing.
struct Classification {
  std::uint64_t classified = 0;      // numerals classified
  std::uint64_t even = 0;            // numerals with an even value
  std::uint64_t divisible_by_8 = 0;  // numerals with a value divisible by 8
  std::uint64_t pdpnkt1 = 0;         // numerals with more '0' characters than others
  std::int32_t minn = 0;             // the smallest value
  std::uint64_t minnn = 0;           // its position
  std::string smallest_numeral;      // the numeral at that position, shortened()
  std::int32_t maxx = 0;             // the largest value
  std::uint64_t maxxx = 0;           // its position
  std::string largest_numeral;       // the numeral at that position, shortened()
  bool list_goes_on = false;         // the limit stopped the run before the end of the list
};

// The width to which shortened() cuts a numeral.
inline constexpr std::size_t kShortenedWidth = 40;

// Returns `numeral` as is when it has at most `width` characters, otherwise its first and last
// characters around "...", `width` characters in all. Requires width >= 5.
std::string shortened(std::string_view numeral, std::size_t width = kShortenedWidth);

// Classifies the first `limit` numerals of `jhwh` (all of them when it holds fewer): writes each
// numeral with an even value as a line to `przez2` and each with a value divisible by 8 as a line
// to `przez8`, as read and in list order. Throws FileError when reading or writing fails. The
// writers are left for the caller to finish.
Classification classify(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::uint64_t limit);
