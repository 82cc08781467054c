// The classification of a list: which numerals have an even value or one divisible by 8, where
// the smallest and the largest value stand, and how many numerals hold mostly zeros, bytes other
// than binary digits, or more digits than a value takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classification/buffered_writer.hpp"
#include "classification/list_reader.hpp"
#include "numerals/numeral_rules.hpp"

// As much of a numeral as any display of it needs: its first and last kExcerptBytes bytes.
struct NumeralExcerpt {
  static constexpr std::size_t kExcerptBytes = 2048;

  std::string head;          // the first bytes, the whole numeral when it is short
  std::string tail;          // the last bytes not in `head`, at most kExcerptBytes of them
  std::uint64_t length = 0;  // of the whole numeral

  bool operator==(const NumeralExcerpt&) const = default;

  // Returns the excerpt of `numeral`.
  static NumeralExcerpt of(std::string_view numeral);
};

// The first byte of a numeral that is not a binary digit, and where it stands.
struct OtherByte {
  std::string character;       // the byte, or the whole UTF-8 character that it begins
  std::uint64_t position = 0;  // of the numeral that holds it
  TextPlace place;

  bool operator==(const OtherByte&) const = default;
};

// Where an extreme value first stands, and the numeral there.
struct ExtremeNumeral {
  std::uint64_t position = 0;
  NumeralExcerpt numeral;

  bool operator==(const ExtremeNumeral&) const = default;
};

// What a classification found. Positions count the numerals of the list from 0. The extremes
// are those of the first numeral until a later one beats them strictly, so each position is that
// of the first occurrence of its value; with no numeral classified they mean nothing.
struct Classification {
  Tally tally;  // the counts, and the smallest and the largest value
  ExtremeNumeral smallest;
  ExtremeNumeral largest;
  // The first byte other than a binary digit of each of the list's first kNotedOtherNumerals
  // numerals that hold one, in list order; empty when every byte is a binary digit.
  std::vector<OtherByte> first_other_bytes;
  bool list_goes_on = false;  // the limit stopped the run before the end of the list

  bool operator==(const Classification&) const = default;
};

// The result files, in this order: the numerals of even value, those of a value divisible by 8,
// and the positions of the extremes.
inline constexpr const char* kResultFileNames[] = {"przez2.txt", "przez8.txt", "maxmin.txt"};
enum ResultIndex : std::size_t { kPrzez2, kPrzez8, kMaxmin };

// Returns what "maxmin.txt" holds for `result`: the smallest's position, `line_end` and the
// largest's.
std::string maxminText(const Classification& result, std::string_view line_end);

// Classifies the first `limit` numerals of `list` (all of them when it holds fewer, or when
// `limit` is absent), scanning as the list's reader does (ListReader::scan()): writes each
// numeral with an even value as a line to `przez2` and each with a value divisible by 8 as a line
// to `przez8`, as read and in list order, each line followed by `line_end` (one or two bytes).
// Requires writers of at least lineRoomFor(list.blockSize() + 1) bytes. Calls `after_stretch`,
// when given, with the classification so far after each stretch of the list, and after each
// block of a numeral longer than one: the first other bytes noted are there as soon as they are
// met. Throws FileError when reading or writing fails. The writers are left for the caller to
// finish.
Classification classify(ListReader& list, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::optional<std::uint64_t> limit, std::string_view line_end,
                        const std::function<void(const Classification&)>& after_stretch = {});
