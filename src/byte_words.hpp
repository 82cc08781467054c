// Tests on eight bytes at once: a 64-bit word holds eight characters, the first one in its lowest
// byte, and a test leaves its answer as flags, the high bit of each byte that passes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace byte_words {

inline constexpr std::size_t kWordBytes = 8;
inline constexpr std::uint64_t kLowBits = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Returns the eight characters at `bytes` as a word, the first in the lowest byte.
inline std::uint64_t load(const char* bytes) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, kWordBytes);
  } else {
    for (std::size_t i = 0; i < kWordBytes; ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
  }
  return word;
}

// Flags the bytes of `word` that equal `c`.
inline std::uint64_t flagEqual(std::uint64_t word, char c) {
  const std::uint64_t differences = word ^ (kLowBits * static_cast<unsigned char>(c));
  const std::uint64_t nonzero = ((differences & ~kHighBits) + ~kHighBits) | differences;
  return ~nonzero & kHighBits;
}

// Flags the bytes of `word` below `limit` (at most 0x80). The lowest flag is always right; flags
// above it may also mark bytes equal to `limit` or to `limit` + 1 (the borrow of the subtraction).
inline std::uint64_t flagBelowFromFirst(std::uint64_t word, unsigned char limit) {
  return (word - kLowBits * limit) & ~word & kHighBits;
}

// Returns the position (0 to 7) of the lowest flagged byte. Requires `flags` != 0.
inline std::size_t firstFlagged(std::uint64_t flags) {
  return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

// Returns how many bytes `flags` marks.
inline unsigned countFlagged(std::uint64_t flags) {
  return static_cast<unsigned>(((flags >> 7) * kLowBits) >> 56);
}

// Returns the flags as eight binary digits, the first byte's flag the most significant.
inline unsigned flagsAsDigits(std::uint64_t flags) {
  return static_cast<unsigned>(((flags >> 7) * 0x8040201008040201) >> 56);
}

}  // namespace byte_words
