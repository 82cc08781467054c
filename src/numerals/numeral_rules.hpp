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

// The rules that tell a numeral's kind, each for one numeral or for lanes of numerals at once
// (GCC vectors of 32-bit integers, where each gives a mask of the lanes it holds for): the value
// is naDziesietny() of the numeral, and hasMoreZeros() is czyWiecej().
template <typename Value>
[[gnu::always_inline]] inline auto isEven(Value value) {
  return (value & 1) == 0;
}
template <typename Value>
[[gnu::always_inline]] inline auto isDivisibleBy8(Value value) {
  return (value & 7) == 0;
}
template <typename Count>
[[gnu::always_inline]] inline auto hasMoreZeros(Count zeros, Count length) {
  return 2 * zeros > length;
}
template <typename Count>
[[gnu::always_inline]] inline auto isLongerThan32(Count length) {
  return length > 32;
}

// Returns where the line of a numeral of the value `value` (naDziesietny() of it) goes.
[[gnu::always_inline]] inline KeptLine keptLine(std::int32_t value) {
  return {isEven(value) ? 1u : 0u, isDivisibleBy8(value) ? 1u : 0u};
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
  tally.more_zeros += hasMoreZeros(zeros, length) ? 1 : 0;
  tally.longer_than_32 += isLongerThan32(length) ? 1 : 0;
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

// How many numerals lanes of numerals of the type `Lanes` hold, a 32-bit integer each.
template <typename Lanes>
inline constexpr std::size_t kLaneCount = sizeof(Lanes) / sizeof(std::int32_t);

// Where the lines of lanes of numerals go: a mask of the lanes for each output.
template <typename Lanes>
struct KeptLanes {
  bool counted;  // false when the lanes were left for countNumeral()
  Lanes even;
  Lanes divisible_by_8;
};

// Counts of numerals in lanes kept lane by lane, each lane less one for each numeral of its own
// that counts (its mask's -1 added), which addLaneCounts() sums into a Tally: so that counting
// lanes needs no sum across them.
template <typename Lanes>
struct LaneCounts {
  Lanes even{};
  Lanes divisible_by_8{};
  Lanes more_zeros{};
  Lanes longer_than_32{};
};

// The extremes of a Tally in every lane, for lanes of numerals to be compared with: a value, kept
// while they stay, rather than worked out from the Tally for each comparison.
template <typename Lanes>
struct ExtremeLanes {
  Lanes smallest;
  Lanes largest;
};

// Returns the extremes of `tally` in lanes. Before the first numeral they are the ends of the
// 32-bit range the wrong way round, so that every value stands out as one or the other; after it
// both are values of 32 bits.
template <typename Lanes>
inline ExtremeLanes<Lanes> extremeLanesOf(const Tally& tally) {
  const bool none_yet = tally.classified == 0;
  return {Lanes{} + (none_yet ? INT32_MAX : static_cast<std::int32_t>(tally.smallest)),
          Lanes{} + (none_yet ? INT32_MIN : static_cast<std::int32_t>(tally.largest))};
}

// Counts into `tally` and `lane_counts` lanes of numerals at once (GCC vectors of 32-bit integers:
// their lengths, '0' bytes and values, none holding other bytes), as countNumeral() would one by
// one, unless one would stand out against `extremes` (extremeLanesOf() `tally`): then it counts
// nothing and returns `counted` false. `any_set(mask)` tells whether any lane of a mask holds.
template <typename Lanes, typename AnySet>
[[gnu::always_inline]] inline KeptLanes<Lanes> countNumeralLanes(
    Tally& tally, LaneCounts<Lanes>& lane_counts, const ExtremeLanes<Lanes>& extremes, Lanes length,
    Lanes zeros, Lanes value, AnySet any_set) {
  const Lanes smallest = value < extremes.smallest;
  const Lanes largest = value > extremes.largest;
  if (any_set(smallest | largest)) return {false, Lanes{}, Lanes{}};
  const Lanes even = isEven(value);
  const Lanes divisible_by_8 = isDivisibleBy8(value);
  lane_counts.even += even;
  lane_counts.divisible_by_8 += divisible_by_8;
  lane_counts.more_zeros += hasMoreZeros(zeros, length);
  lane_counts.longer_than_32 += isLongerThan32(length);
  tally.classified += kLaneCount<Lanes>;
  return {true, even, divisible_by_8};
}

// Adds the counts of `lane_counts` to `tally`.
template <typename Lanes>
inline void addLaneCounts(const LaneCounts<Lanes>& lane_counts, Tally& tally) {
  for (std::size_t lane = 0; lane < kLaneCount<Lanes>; ++lane) {
    // Each lane holds minus its count, which fits in 32 bits for any stretch.
    tally.even += static_cast<std::uint32_t>(-lane_counts.even[lane]);
    tally.divisible_by_8 += static_cast<std::uint32_t>(-lane_counts.divisible_by_8[lane]);
    tally.more_zeros += static_cast<std::uint32_t>(-lane_counts.more_zeros[lane]);
    tally.longer_than_32 += static_cast<std::uint32_t>(-lane_counts.longer_than_32[lane]);
  }
}
