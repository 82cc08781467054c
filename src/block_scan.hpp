// Finding the numerals of a block of bytes and their figures, and classifying a stretch of them
// in one go, 64 bytes at a time: with AVX-512, AVX2 or SSE2 where the processor has them, in
// plain C++ everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scan_paths.hpp"

// One numeral of a block: a maximal run of bytes other than whitespace (space, tab, line feed,
// vertical tab, form feed, carriage return).
struct FoundNumeral {
  std::uint32_t start;   // offset in the block
  std::uint32_t length;  // in bytes
  std::int32_t value;    // naDziesietny() of it
  bool more_zeros;       // czyWiecej() of it
  bool other_bytes;      // it holds a byte other than '0' and '1'

  bool operator==(const FoundNumeral&) const = default;
};

// The most numerals a block of `size` bytes can hold.
inline std::size_t maxNumeralsIn(std::size_t size) { return size / 2 + 1; }

// Bytes that must be readable after a block's last byte; what they hold doesn't matter.
inline constexpr std::size_t kBlockPadding = 64;

// Finds the numerals of `bytes[0, size)`, where size < 2^32, in order, and writes them to
// `found`, which has room for maxNumeralsIn(size); returns how many. A numeral that runs to the
// end of the block ends there. Requires `path` to be one of scanPathsOfThisProcessor(), here and
// below, and kBlockPadding readable bytes after the block.
std::size_t findNumerals(ScanPath path, const char* bytes, std::size_t size, FoundNumeral* found);

// Returns how many bytes at the start of `bytes[0, size)` are not whitespace.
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

// A numeral of a stretch that a classification noted.
struct NoteworthyNumeral {
  bool found = false;          // whether there is one
  std::uint64_t position = 0;  // in the list: its Tally::classified when it came
  std::size_t start = 0;       // offset in the stretch
  std::size_t length = 0;

  bool operator==(const NoteworthyNumeral&) const = default;
};

// How many numerals holding other bytes a classification notes: the list's first ones.
inline constexpr std::size_t kNotedOtherNumerals = 10;

// What a classification of a stretch noted: the last numerals there to beat the extremes, and
// those numerals there that are among the list's first kNotedOtherNumerals holding other bytes.
struct StretchFinds {
  NoteworthyNumeral smallest;
  NoteworthyNumeral largest;
  std::array<NoteworthyNumeral, kNotedOtherNumerals> holding_other_bytes;  // in list order
  std::size_t holding_other_count = 0;  // how many of them are noted

  bool operator==(const StretchFinds&) const = default;
};

// Where the lines of a classification go next: room in two writers' buffers.
struct LineOutputs {
  char* przez2;
  char* przez8;
};

// The room a stretch of `size` bytes may take in each line output (its line ends, and the
// whole 64-byte moves that copy it).
inline std::size_t lineRoomFor(std::size_t size) { return 2 * size + 128; }

// Classifies the numerals of `bytes[0, size)` in order, at most `most` of them, into `tally`:
// writes each with an even value, and a line end, to `out.przez2`, and each with a value
// divisible by 8 to `out.przez8`, and moves them on past what they hold; each needs
// lineRoomFor(size) bytes of room. Notes in `finds`, which comes empty, where its numerals beat
// the extremes and where those stand of the list's first kNotedOtherNumerals holding other bytes. A
// numeral that runs to `size` is left, as it may go on. Requires the first byte to begin a numeral
// or be whitespace, and kBlockPadding readable bytes after the stretch. Returns the end of the last
// numeral classified when it stopped at `most`, otherwise the start of the numeral left, or else
// `size`.
std::size_t classifyStretch(ScanPath path, const char* bytes, std::size_t size, std::uint64_t most,
                            Tally& tally, StretchFinds& finds, LineOutputs& out);
