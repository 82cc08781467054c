// Classifying a stretch of numerals in one go, 64 bytes at a time: with AVX-512, AVX2 or SSE2
// where the processor has them, in plain C++ everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scan_paths.hpp"

// Bytes that must be readable after a stretch's last byte; what they hold doesn't matter.
inline constexpr std::size_t kBlockPadding = 64;

// The bytes that separate numerals: space, tab, line feed, vertical tab, form feed, carriage
// return.
inline constexpr std::string_view kWhitespace = " \t\n\v\f\r";

// Returns how many bytes at the start of `bytes[0, size)` are not whitespace. Requires `path` to be
// one of scanPathsOfThisProcessor(), here and below, and kBlockPadding readable bytes after the
// bytes.
std::size_t leadingText(ScanPath path, const char* bytes, std::size_t size);

// The figures of a classification, carried on from stretch to stretch.
struct Tally {
  std::uint64_t classified = 0;  // numerals classified, and so the position of the next one
  std::uint64_t even = 0;        // with an even value
  std::uint64_t divisible_by_8 = 0;
  std::uint64_t more_zeros = 0;       // with more '0' bytes than others
  std::uint64_t other_bytes = 0;      // holding a byte other than '0' and '1'
  std::uint64_t longer_than_32 = 0;   // of more than 32 bytes
  std::int64_t smallest = INT64_MAX;  // the smallest value so far, above any before the first
  std::int64_t largest = INT64_MIN;   // the largest value so far, below any before the first

  bool operator==(const Tally&) const = default;
};

// How many numerals holding other bytes a classification notes: the list's first ones.
inline constexpr std::size_t kNotedOtherNumerals = 10;

// Where the line of a numeral goes: 1 to an output, or 0 (counts, so that a line is kept or not
// without a branch).
struct KeptLine {
  std::size_t even;            // to the numerals of even value
  std::size_t divisible_by_8;  // to those of a value divisible by 8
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
  tally.even += kept.even;
  tally.divisible_by_8 += kept.divisible_by_8;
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
    if (tally.other_bytes < kNotedOtherNumerals) note(Standout::kHoldsOtherBytes);
    ++tally.other_bytes;
  }
  ++tally.classified;
  return kept;
}

// A numeral of a stretch that a classification noted.
struct NoteworthyNumeral {
  bool found = false;          // whether there is one
  std::uint64_t position = 0;  // in the list: its Tally::classified when it came
  std::size_t start = 0;       // offset in the stretch
  std::size_t length = 0;

  bool operator==(const NoteworthyNumeral&) const = default;
};

// What a classification of a stretch noted: the last numerals there to beat the extremes, and
// those numerals there that are among the list's first kNotedOtherNumerals holding other bytes.
struct StretchFinds {
  NoteworthyNumeral smallest;
  NoteworthyNumeral largest;
  std::array<NoteworthyNumeral, kNotedOtherNumerals> holding_other_bytes;  // in list order
  std::size_t holding_other_count = 0;  // how many of them are noted

  bool operator==(const StretchFinds&) const = default;
};

// Where the kept lines of a classification go next: room in two outputs, one for the numerals
// of even value and one for those of a value divisible by 8.
struct LineOutputs {
  char* even;
  char* divisible_by_8;
};

// The room a stretch of `size` bytes may take in each line output (its line ends, and the
// whole 64-byte moves that copy it).
inline std::size_t lineRoomFor(std::size_t size) { return 2 * size + 128; }

// A stretch of numerals to classify in one go, and how.
struct StretchToClassify {
  const char* bytes;
  std::size_t size;           // less than 2^32
  bool ends_list;             // a numeral that runs to `size` ends there, rather than perhaps go on
  std::uint64_t most;         // how many numerals to classify at most
  std::string_view line_end;  // written after each kept line: one or two bytes
};

// Classifies the numerals of `stretch` in order into `tally`: writes each with an even value, and
// the line end, to `out.even`, and each with a value divisible by 8 to `out.divisible_by_8`, and
// moves them on past what they hold; each needs lineRoomFor(stretch.size) bytes of room. Notes in
// `finds`, which comes empty, where its numerals beat the extremes and where those stand of the
// list's first kNotedOtherNumerals holding other bytes. Requires the first byte to begin a
// numeral or be whitespace, and kBlockPadding readable bytes after the stretch. Returns the end of
// the last numeral classified when it stopped at `stretch.most`, otherwise the start of the
// numeral left as it may go on, or else `stretch.size`.
std::size_t classifyStretch(ScanPath path, const StretchToClassify& stretch, Tally& tally,
                            StretchFinds& finds, LineOutputs& out);
