// The classification of a list: which numerals have an even value or one divisible by 8, where
// the smallest and the largest value stand, and how many numerals hold mostly zeros, bytes other
// than binary digits, or more digits than a value takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffered_writer.hpp"
#include "numeral_scanner.hpp"

// The first byte of a numeral that is not a binary digit, and where it stands.
struct OtherByte {
  unsigned char byte = 0;
  std::uint64_t position = 0;  // of the numeral that holds it
  TextPlace place;

  bool operator==(const OtherByte&) const = default;
};

// What a classification found. Positions count the numerals of the list from 0. The extremes
// are those of the first numeral until a later one beats them strictly, so each position is that
// of the first occurrence of its value; with no numeral classified they mean nothing.
struct Classification {
  std::uint64_t classified = 0;           // numerals classified
  std::uint64_t even = 0;                 // numerals with an even value
  std::uint64_t divisible_by_8 = 0;       // numerals with a value divisible by 8
  std::uint64_t pdpnkt1 = 0;              // numerals with more '0' characters than others
  std::uint64_t holding_other_bytes = 0;  // numerals with a byte other than '0' and '1'
  std::uint64_t longer_than_32 = 0;       // numerals of more than 32 characters
  std::int32_t minn = 0;                  // the smallest value
  std::uint64_t minnn = 0;                // its position
  NumeralExcerpt smallest_numeral;        // the numeral at that position
  std::int32_t maxx = 0;                  // the largest value
  std::uint64_t maxxx = 0;                // its position
  NumeralExcerpt largest_numeral;         // the numeral at that position
  // The first byte other than a binary digit of each of the list's first kNotedOtherNumerals
  // numerals that hold one, in list order; empty when every byte is a binary digit.
  std::vector<OtherByte> first_other_bytes;
  bool list_goes_on = false;  // the limit stopped the run before the end of the list

  bool operator==(const Classification&) const = default;
};

// Classifies the first `limit` numerals of `jhwh` (all of them when it holds fewer, or when
// `limit` is absent): writes each numeral with an even value as a line to `przez2` and each with
// a value divisible by 8 as a line to `przez8`, as read and in list order. Throws FileError when
// reading or writing fails. The writers are left for the caller to finish.
Classification classify(NumeralScanner& jhwh, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::optional<std::uint64_t> limit);
