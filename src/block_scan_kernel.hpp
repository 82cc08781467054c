// The scan of a block that every way of finding its numerals shares: a way supplies the masks
// of 64 bytes, and this turns them into numerals. Each including file gets its own copy, built
// for its own processor features, so it uses no function of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block_scan.hpp"

namespace {

// Of 64 bytes, bit i telling about byte i.
struct ChunkMasks {
  std::uint64_t whitespace;
  std::uint64_t zeros;  // '0'
  std::uint64_t ones;   // '1'
};

// The bits below bit `count` (0 to 64).
inline std::uint64_t bitsBelow(unsigned count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

inline unsigned bitCount(std::uint64_t bits) {
  return static_cast<unsigned>(__builtin_popcountll(bits));
}

inline unsigned highestBit(std::uint64_t bits) {
  return 63 - static_cast<unsigned>(__builtin_clzll(bits));
}

inline std::uint64_t reversedBits(std::uint64_t bits) {
  bits = ((bits >> 1) & 0x5555555555555555) | ((bits & 0x5555555555555555) << 1);
  bits = ((bits >> 2) & 0x3333333333333333) | ((bits & 0x3333333333333333) << 2);
  bits = ((bits >> 4) & 0x0f0f0f0f0f0f0f0f) | ((bits & 0x0f0f0f0f0f0f0f0f) << 4);
  return __builtin_bswap64(bits);
}

// The value of the numeral whose last 32 digits or fewer are bytes [from, end) of the block,
// where end lies in the chunk at `base`; the '1' masks of that chunk and the one before are
// given bit-reversed, so that the digits read most significant first.
inline std::int32_t valueOf(std::size_t from, std::size_t end, std::size_t base,
                            std::uint64_t previous_reversed, std::uint64_t reversed) {
  const auto length = static_cast<unsigned>(end - from);        // 1 to 32
  const auto offset = static_cast<unsigned>(from + 64 - base);  // 32 to 127, in both chunks
  const std::uint64_t window = offset < 64
                                   ? (previous_reversed << offset) | (reversed >> (64 - offset))
                                   : reversed << (offset - 64);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(window >> (64 - length)));
}

// The numeral that runs on past the chunk being looked at.
struct OpenNumeral {
  bool open = false;
  std::size_t start = 0;
  unsigned zeros = 0;       // before the chunk
  std::uint64_t other = 0;  // nonzero when it holds another byte before the chunk
};

template <typename LoadMasks>
inline std::size_t findNumeralsWith(LoadMasks load, const char* bytes, std::size_t size,
                                    FoundNumeral* found) {
  std::size_t count = 0;
  OpenNumeral open;
  std::uint64_t previous_reversed = 0;
  std::uint64_t reversed = 0;
  std::size_t base = 0;
  auto emit = [&](std::size_t start, std::size_t end, unsigned zeros, std::uint64_t other) {
    const std::size_t value_from = end - start > 32 ? end - 32 : start;
    const auto length = static_cast<std::uint32_t>(end - start);
    found[count++] = {static_cast<std::uint32_t>(start), length,
                      valueOf(value_from, end, base, previous_reversed, reversed),
                      2 * zeros > length, other != 0};
  };
  for (; base < size; base += 64) {
    ChunkMasks masks = load(bytes + base);
    if (size - base < 64) masks.whitespace |= ~bitsBelow(static_cast<unsigned>(size - base));
    const std::uint64_t text = ~masks.whitespace;
    const std::uint64_t other = text & ~(masks.zeros | masks.ones);
    const std::uint64_t carried = open.open ? 1 : 0;
    const std::uint64_t starts = text & ~((text << 1) | carried);
    std::uint64_t ends = masks.whitespace & ((text << 1) | carried);
    previous_reversed = reversed;
    reversed = reversedBits(masks.ones);
    const std::uint64_t all_ends = ends;
    for (; ends != 0; ends &= ends - 1) {
      const auto end = static_cast<unsigned>(__builtin_ctzll(ends));
      // The numeral starts in this chunk, or is the open one; chosen without a branch, as
      // numerals cross chunks at random.
      const std::uint64_t starts_before = starts & bitsBelow(end);
      const bool starts_here = starts_before != 0;
      const unsigned start = highestBit(starts_before | 1);
      const std::uint64_t range = bitsBelow(end) & (starts_here ? ~bitsBelow(start) : ~0ULL);
      emit(starts_here ? base + start : open.start, base + end,
           bitCount(masks.zeros & range) + (starts_here ? 0 : open.zeros),
           (other & range) | (starts_here ? 0 : open.other));
      open.open = false;
    }
    if ((text >> 63) == 0) continue;
    if (starts != 0 && (all_ends == 0 || highestBit(starts) > highestBit(all_ends))) {
      const unsigned start = highestBit(starts);
      const std::uint64_t range = ~bitsBelow(start);
      open = {true, base + start, bitCount(masks.zeros & range), other & range};
    } else {
      open.zeros += bitCount(masks.zeros);
      open.other |= other;
    }
  }
  if (open.open) {
    base -= 64;  // the last chunk, which the numeral fills to its end
    emit(open.start, size, open.zeros, open.other);
  }
  return count;
}

}  // namespace
