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

// The results that keep numerals' lines, each the lines of the numerals it is for.
enum LineResult : std::size_t {
  kEvenValues,          // "przez2.txt": the numerals of even value
  kValuesDivisibleBy8,  // "przez8.txt": those of a value divisible by 8
  kLineResults          // how many there are
};

// How many copies of a numeral's line go to each result that keeps lines, 1 or 0: a count rather
// than a flag, so that the scan can keep a line or not without a branch.
struct KeptLine {
  std::size_t copies[kLineResults];
};

// The rules that tell a numeral's kind: the value is naDziesietny() of the numeral, and
// hasMoreZeros() is czyWiecej(). Counts of a numeral's bytes may be of 32 bits where it is shorter
// than 2^31 bytes, and are then counted many at once.
inline bool isEven(std::int32_t value) { return (value & 1) == 0; }
inline bool isDivisibleBy8(std::int32_t value) { return (value & 7) == 0; }
template <typename Count>
inline bool hasMoreZeros(Count zeros, Count length) {
  return zeros > length - zeros;  // more '0' bytes than others
}
template <typename Count>
inline bool isLongerThan32(Count length) {
  return length > 32;
}

// Returns where the line of a numeral of the value `value` (naDziesietny() of it) goes.
inline KeptLine keptLine(std::int32_t value) {
  return {{isEven(value) ? 1u : 0u, isDivisibleBy8(value) ? 1u : 0u}};
}

// The ways a numeral can stand out among those counted before it.
enum class Standout {
  kSmallest,        // its value is the smallest so far, and the first of that value
  kLargest,         // its value is the largest so far, and the first of that value
  kHoldsOtherBytes  // it is among the list's first kNotedOtherNumerals holding other bytes
};

// The figures of numerals in list order, an array of each, with counts of bytes of the type
// `Count`: as a scan finds them.
template <typename Count>
struct NumeralFigures {
  std::size_t count;
  const Count* length;
  const Count* zeros;               // its '0' bytes
  const std::int32_t* value;        // naDziesietny() of it
  const std::uint32_t* with_other;  // the indices of those holding a byte other than '0' and '1'
  std::size_t with_other_count;
  // Where countNumerals() writes, for each result that keeps lines, how many copies of each
  // numeral's line go there.
  std::uint32_t* copies[kLineResults];
};

// Counts into `tally` the numerals `figures`, which come at positions `tally.classified` on; calls
// `note(standout, i)` for numeral i of them where it stands out and would be the one noted had
// they been counted one by one: the last to become the smallest, the last to become the largest,
// and each among the list's first kNotedOtherNumerals holding other bytes; writes where each
// one's line goes to `figures.copies`. The one place where what makes a numeral even, divisible by
// 8, mostly zeros (czyWiecej()), longer than 32 digits or an extreme is written, with keptLine():
// a loop over all of them that the compiler can vectorise, then the few that stand out.
template <typename Count, typename Note>
[[gnu::always_inline]] inline void countNumerals(Tally& tally, const NumeralFigures<Count>& figures,
                                                 Note&& note) {
  // Before the first numeral every value stands out; after it the extremes are values of 32 bits.
  const bool none_yet = tally.classified == 0;
  const std::int32_t smallest = none_yet ? INT32_MIN : static_cast<std::int32_t>(tally.smallest);
  const std::int32_t largest = none_yet ? INT32_MIN : static_cast<std::int32_t>(tally.largest);
  Count even = 0, divisible_by_8 = 0, more_zeros = 0, longer_than_32 = 0, beyond = none_yet;
  for (std::size_t i = 0; i < figures.count; ++i) {
    const std::int32_t value = figures.value[i];
    const KeptLine kept = keptLine(value);
    for (std::size_t result = 0; result < kLineResults; ++result) {
      figures.copies[result][i] = static_cast<std::uint32_t>(kept.copies[result]);
    }
    even += kept.copies[kEvenValues];
    divisible_by_8 += kept.copies[kValuesDivisibleBy8];
    more_zeros += hasMoreZeros(figures.zeros[i], figures.length[i]) ? 1 : 0;
    longer_than_32 += isLongerThan32(figures.length[i]) ? 1 : 0;
    beyond += (value < smallest ? 1 : 0) + (value > largest ? 1 : 0);
  }
  tally.even += even;
  tally.divisible_by_8 += divisible_by_8;
  tally.more_zeros += more_zeros;
  tally.longer_than_32 += longer_than_32;
  for (std::size_t i = 0; beyond != 0 && i < figures.count; ++i) {  // rare once a list is under way
    if (figures.value[i] < tally.smallest) {
      tally.smallest = figures.value[i];
      note(Standout::kSmallest, i);
    }
    if (figures.value[i] > tally.largest) {
      tally.largest = figures.value[i];
      note(Standout::kLargest, i);
    }
  }
  for (std::size_t k = 0; k < figures.with_other_count; ++k) {
    if (tally.holding_other_bytes < kNotedOtherNumerals) {
      note(Standout::kHoldsOtherBytes, figures.with_other[k]);
    }
    ++tally.holding_other_bytes;
  }
  tally.classified += figures.count;
}

// Counts into `tally` the numeral at position `tally.classified`, of `length` bytes, `zeros` of
// them '0', holding a byte other than '0' and '1' when `other_bytes`, of the value `value`, as
// countNumerals() does; calls `note(standout)` for each way it stands out. Returns where its line
// goes.
template <typename Note>
inline KeptLine countNumeral(Tally& tally, std::uint64_t length, std::uint64_t zeros,
                             bool other_bytes, std::int32_t value, Note&& note) {
  const std::uint32_t first = 0;
  std::uint32_t copies[kLineResults];
  NumeralFigures<std::uint64_t> figures{1, &length, &zeros, &value, &first, other_bytes ? 1u : 0u,
                                        {}};
  for (std::size_t result = 0; result < kLineResults; ++result) {
    figures.copies[result] = &copies[result];
  }
  countNumerals(tally, figures, [&](Standout standout, std::size_t) { note(standout); });
  KeptLine kept;
  for (std::size_t result = 0; result < kLineResults; ++result)
    kept.copies[result] = copies[result];
  return kept;
}
