// The scan of a block that every way of finding its numerals shares: a way supplies the masks
// of 64 bytes, and this turns them into numerals. Each including file gets its own copy, built
// for its own processor features, so it uses no function of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block_scan.hpp"
#include "platform.hpp"

// The functions of one way of scanning.
struct ScanFunctions {
  std::size_t (*find_numerals)(const char* bytes, std::size_t size, FoundNumeral* found);
  std::size_t (*leading_text)(const char* bytes, std::size_t size);
  std::size_t (*classify_stretch)(const char* bytes, std::size_t size, bool ends_at_size,
                                  std::uint64_t most, Tally& tally, StretchFinds& finds,
                                  LineOutputs& out);
};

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

// Walks the numerals of bytes[0, size) in order, calling visit(start, end, zeros, other, value)
// for each: its bytes [start, end), how many are '0', whether any is neither '0' nor '1', and
// its value; stops when visit returns false. A numeral that runs to `size` is visited only
// when `ends_at_size`. Returns the end of the numeral visited last when visit stopped the walk,
// otherwise the start of the numeral left unvisited, or else `size`.
template <typename LoadMasks, typename Visit>
inline std::size_t walkNumerals(LoadMasks load, const char* bytes, std::size_t size,
                                bool ends_at_size, Visit visit) {
  OpenNumeral open;
  std::uint64_t previous_reversed = 0;
  std::uint64_t reversed = 0;
  std::size_t base = 0;
  // The numeral [start, end) that ends in the chunk at `base`, and began in an earlier one.
  auto visitOpen = [&](std::size_t end, unsigned zeros, std::uint64_t other) {
    const std::size_t value_from = end - open.start > 32 ? end - 32 : open.start;
    return visit(open.start, end, zeros, other != 0,
                 valueOf(value_from, end, base, previous_reversed, reversed));
  };
  for (; base < size; base += 64) {
    ChunkMasks masks = load(bytes + base);
    const std::uint64_t inside =
        bitsBelow(size - base < 64 ? static_cast<unsigned>(size - base) : 64);
    masks.whitespace |= ~inside;
    const std::uint64_t text = ~masks.whitespace;
    const std::uint64_t other = text & ~(masks.zeros | masks.ones);
    const std::uint64_t carried = open.open ? 1 : 0;
    const std::uint64_t starts = text & ~((text << 1) | carried);
    std::uint64_t ends = masks.whitespace & ((text << 1) | carried);
    const bool runs_to_size = (ends & ~inside) != 0;
    if (!ends_at_size) ends &= inside;
    previous_reversed = reversed;
    reversed = reversedBits(masks.ones);
    const std::uint64_t all_ends = ends;
    if (open.open && ends != 0) {
      const auto end = static_cast<unsigned>(__builtin_ctzll(ends));
      const std::uint64_t range = bitsBelow(end);
      if (!visitOpen(base + end, open.zeros + bitCount(masks.zeros & range),
                     open.other | (other & range))) {
        return base + end;
      }
      open.open = false;
      ends &= ends - 1;
    }
    // The numerals that start in the chunk: the k-th start and the k-th end left pair up.
    for (std::uint64_t rest = starts; ends != 0; ends &= ends - 1, rest &= rest - 1) {
      const auto start = static_cast<unsigned>(__builtin_ctzll(rest));
      const auto end = static_cast<unsigned>(__builtin_ctzll(ends));
      const std::uint64_t range = (std::uint64_t{1} << end) - (std::uint64_t{1} << start);
      const unsigned value_from = end - start > 32 ? end - 32 : start;
      const auto value = static_cast<std::int32_t>(
          static_cast<std::uint32_t>((reversed << value_from) >> (64 - (end - value_from))));
      if (!visit(base + start, base + end, bitCount(masks.zeros & range), (other & range) != 0,
                 value)) {
        return base + end;
      }
    }
    if ((text >> 63) == 0 && !(runs_to_size && !ends_at_size)) continue;
    if (starts != 0 && (all_ends == 0 || highestBit(starts) > highestBit(all_ends))) {
      const unsigned start = highestBit(starts);
      const std::uint64_t range = ~bitsBelow(start);
      open = {true, base + start, bitCount(masks.zeros & range), other & range};
    } else {
      open.zeros += bitCount(masks.zeros);
      open.other |= other;
    }
  }
  if (!open.open) return size;
  if (!ends_at_size) return open.start;
  base -= 64;  // the last chunk, which the numeral fills to its end
  visitOpen(size, open.zeros, open.other);
  return size;
}

template <typename LoadMasks>
inline std::size_t findNumeralsWith(LoadMasks load, const char* bytes, std::size_t size,
                                    FoundNumeral* found) {
  std::size_t count = 0;
  walkNumerals(
      load, bytes, size, true,
      [&](std::size_t start, std::size_t end, unsigned zeros, bool other, std::int32_t value) {
        const auto length = static_cast<std::uint32_t>(end - start);
        found[count++] = {static_cast<std::uint32_t>(start), length, value, 2 * zeros > length,
                          other};
        return true;
      });
  return count;
}

template <typename LoadMasks>
inline std::size_t leadingTextWith(LoadMasks load, const char* bytes, std::size_t size) {
  for (std::size_t base = 0; base < size; base += 64) {
    const std::uint64_t whitespace = load(bytes + base).whitespace;
    if (whitespace != 0) {
      const std::size_t at = base + static_cast<unsigned>(__builtin_ctzll(whitespace));
      return at < size ? at : size;
    }
  }
  return size;
}

// Copies the line of `length` bytes at `text`, and the line end after it, to both `to`s, in
// whole 64-byte moves: it reads and writes up to 63 bytes past the line.
inline void copyLineTwice(const char* text, std::size_t length, char* to_1, char* to_2) {
  constexpr std::size_t kMove = 64;
  for (std::size_t at = 0; at < length; at += kMove) {
    char bytes[kMove];
    __builtin_memcpy(bytes, text + at, kMove);
    __builtin_memcpy(to_1 + at, bytes, kMove);
    __builtin_memcpy(to_2 + at, bytes, kMove);
  }
  constexpr char kLineEnd[2] = {platform::kLineEnd[0], platform::kLineEnd.back()};
  __builtin_memcpy(to_1 + length, kLineEnd, 2);
  __builtin_memcpy(to_2 + length, kLineEnd, 2);
}

template <typename LoadMasks>
inline std::size_t classifyStretchWith(LoadMasks load, const char* bytes, std::size_t size,
                                       bool ends_at_size, std::uint64_t most, Tally& tally,
                                       StretchFinds& finds, LineOutputs& out) {
  constexpr std::size_t kLineEndSize = platform::kLineEnd.size();
  static_assert(kLineEndSize == 1 || kLineEndSize == 2);
  if (most == 0) return 0;
  // Copies that can stay in registers: the lines written may alias any memory.
  Tally counts = tally;
  std::uint64_t left = most;
  char* przez2 = out.przez2;
  char* przez8 = out.przez8;
  auto visit = [&](std::size_t start, std::size_t end, unsigned zeros, bool other,
                   std::int32_t value) {
    const std::size_t length = end - start;
    copyLineTwice(bytes + start, length, przez2, przez8);
    // Kept or not without a branch: the tests are random on real lists.
    const bool even = value % 2 == 0;
    const bool divisible_by_8 = value % 8 == 0;
    przez2 += (length + kLineEndSize) * static_cast<std::size_t>(even);
    przez8 += (length + kLineEndSize) * static_cast<std::size_t>(divisible_by_8);
    counts.even += even ? 1 : 0;
    counts.divisible_by_8 += divisible_by_8 ? 1 : 0;
    counts.more_zeros += 2 * zeros > length ? 1 : 0;
    counts.longer_than_32 += length > 32 ? 1 : 0;
    if (value < counts.smallest) {
      counts.smallest = value;
      finds.smallest = {true, counts.classified, start, length};
    }
    if (value > counts.largest) {
      counts.largest = value;
      finds.largest = {true, counts.classified, start, length};
    }
    if (other) {
      if (counts.other_bytes == 0)
        finds.first_holding_other_bytes = {true, counts.classified, start, length};
      ++counts.other_bytes;
    }
    ++counts.classified;
    return --left != 0;
  };
  const std::size_t stopped = walkNumerals(load, bytes, size, ends_at_size, visit);
  tally = counts;
  out = {przez2, przez8};
  return stopped;
}

// Returns the functions of the way of scanning whose masks `load` gives.
template <ChunkMasks (*load)(const char*)>
ScanFunctions scanFunctionsWith() {
  return {[](const char* bytes, std::size_t size, FoundNumeral* found) {
            return findNumeralsWith(load, bytes, size, found);
          },
          [](const char* bytes, std::size_t size) { return leadingTextWith(load, bytes, size); },
          [](const char* bytes, std::size_t size, bool ends_at_size, std::uint64_t most,
             Tally& tally, StretchFinds& finds, LineOutputs& out) {
            return classifyStretchWith(load, bytes, size, ends_at_size, most, tally, finds, out);
          }};
}

}  // namespace
