// Finding the numerals of a block of bytes and their figures, 64 bytes at a time: with AVX-512,
// AVX2 or SSE2 where the processor has them, in plain C++ everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One numeral of a block: a maximal run of bytes other than whitespace (space, tab, line feed,
// vertical tab, form feed, carriage return).
struct FoundNumeral {
  std::uint32_t start;   // offset in the block
  std::uint32_t length;  // in bytes
  std::int32_t value;    // naDziesietny() of it
  bool more_zeros;       // czyWiecej() of it
  bool other_bytes;      // it holds a byte other than '0' and '1'
};

// The ways of scanning a block, from the slowest.
enum class ScanPath { kPlain, kSse2, kAvx2, kAvx512 };

// Returns the ways this processor can scan, kPlain first.
std::vector<ScanPath> scanPathsOfThisProcessor();

// Returns the fastest way this processor can scan.
ScanPath fastestScanPath();

// Returns the name of `path`: "plain", "SSE2", "AVX2" or "AVX-512".
const char* scanPathName(ScanPath path);

// The most numerals a block of `size` bytes can hold.
inline std::size_t maxNumeralsIn(std::size_t size) { return size / 2 + 1; }

// Bytes that must be readable after a block's last byte; what they hold doesn't matter.
inline constexpr std::size_t kBlockPadding = 64;

// Finds the numerals of `bytes[0, size)`, where size < 2^32, in order, and writes them to
// `found`, which has room for maxNumeralsIn(size); returns how many. A numeral that runs to the
// end of the block ends there. Requires `path` to be one of scanPathsOfThisProcessor().
std::size_t findNumerals(ScanPath path, const char* bytes, std::size_t size, FoundNumeral* found);
