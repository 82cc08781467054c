// The rules for one numeral of a list: where its line goes, and how it counts into the figures
// of a classification. Every scan path applies them through countNumeral(), so they
// are written here alone.
#pragma once

#include <cstddef>
#include <cstdint>

// The figures of a classification, carried on from stretch to stretch.
struct Tally {
  std::uint64_t classified = 0;  // numerals classified, and so the position of the next one
  std::uint64_t even = 0;        // with an even value
  std::uint64_t divisible_by_8 = 0;
  std::uint64_t more_zeros = 0;           // with more '0' bytes than others
  std::uint64_t holding_other_bytes = 0;  // numerals holding a byte other than '0' and '1'
  std::uint64_t longer_than_32 = 0;       // of more than 32 bytes
  std::int64_t smallest = INT64_MAX;      // the smallest value so far, above any before the first
  std::int64_t largest = INT64_MIN;       // the largest value so far, below any before the first

  bool operator==(const Tally&) const = default;
};

// How many numerals holding other bytes a classification notes: the list's first ones.
inline constexpr std::size_t kNotedOtherNumerals = 10;

// How many copies of a numeral's line go to each output, 1 or 0: a count rather than a flag, so
// that the scan can keep a line or not without a branch.
struct KeptLine {
  std::size_t even_copies;            // to the numerals of even value
  std::size_t divisible_by_8_copies;  // to those of a value divisible by 8
};

// Returns where the line of a numeral of the value `value` (naDziesietny() of it) goes.
[[gnu::always_inline]] inline KeptLine keptLine(std::int32_t value) {
  return {value % 2 == 0 ? 1u : 0u, value % 8 == 0 ? 1u : 0u};
}

// The ways a numeral can stand out among those counted before it.
enum class Standout {
  kSmallest,        // its value is the smallest so far, and the first of that value
  kLargest,         // its value is the largest so far, and the first of that value
  kHoldsOtherBytes  // it is among the list's first kNotedOtherNumerals holding other bytes
};

// Counts into `tally` the numeral at position `tally.classified`: `length` bytes, `zeros` of them
// '0', holding a byte other than '0' and '1' when `other_bytes`, of the value `value`
// (naDziesietny() of it); calls `note(standout)` for each way it stands out, before the count
// of numerals moves on. The one place where what makes a numeral even, divisible by 8, mostly
// zeros (czyWiecej()), longer than 32 digits or an extreme is written, with keptLine(), which
// it returns.
template <typename Note>
[[gnu::always_inline]] inline KeptLine countNumeral(Tally& tally, std::uint64_t length,
                                                    std::uint64_t zeros, bool other_bytes,
                                                    std::int32_t value, Note&& note) {
  const KeptLine kept = keptLine(value);
  tally.even += kept.even_copies;
  tally.divisible_by_8 += kept.divisible_by_8_copies;
  tally.more_zeros += 2 * zeros > length ? 1 : 0;
  tally.longer_than_32 += length > 32 ? 1 : 0;
  if (value < tally.smallest) {
    tally.smallest = value;
    note(Standout::kSmallest);
  }
  if (value > tally.largest) {
    tally.largest = value;
    note(Standout::kLargest);
  }
  if (other_bytes) {
    if (tally.holding_other_bytes < kNotedOtherNumerals) note(Standout::kHoldsOtherBytes);
    ++tally.holding_other_bytes;
  }
  ++tally.classified;
  return kept;
}
