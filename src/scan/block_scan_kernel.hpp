// The scan of a block that every scan path shares: a path supplies the masks
// of 64 bytes and the offsets of a mask's set bits, and this turns them into numerals. Each
// including file gets its own copy, built for its own processor features, so it uses no
// function of the standard library. The walk over a stretch and what it calls are inlined into
// one function, where what a visit keeps can stay in registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/block_scan.hpp"

// The functions of one scan path.
struct ScanFunctions {
  std::size_t (*leading_text)(const char* bytes, std::size_t size);
  std::size_t (*classify_stretch)(const StretchToClassify& stretch, Tally& tally,
                                  StretchFinds& finds, LineOutputs& out);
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
#if defined(__POPCNT__)
  return static_cast<unsigned>(__builtin_popcountll(bits));
#else
  // Without the instruction, the compiler's builtin is a call into its runtime: counted here in
  // the word, two bits, then four, then eight at a time, and the bytes summed by a multiplication.
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0f;
  return static_cast<unsigned>((bits * 0x0101010101010101) >> 56);
#endif
}

inline std::uint64_t reversedBits(std::uint64_t bits) {
  bits = ((bits >> 1) & 0x5555555555555555) | ((bits & 0x5555555555555555) << 1);
  bits = ((bits >> 2) & 0x3333333333333333) | ((bits & 0x3333333333333333) << 2);
  bits = ((bits >> 4) & 0x0f0f0f0f0f0f0f0f) | ((bits & 0x0f0f0f0f0f0f0f0f) << 4);
  return __builtin_bswap64(bits);
}

// A stretch is walked in batches of up to this many bytes: first its figures are gathered
// chunk by chunk, then those of each numeral come from them, with no branch on where numerals
// start or end, which is random on real lists.
constexpr std::size_t kBatchChunks = 64;
constexpr std::size_t kBatchBytes = 64 * kBatchChunks;

// How many entries a scan path may write when it writes the offsets of a chunk's set bits: a
// chunk's numerals start or end at 32 bytes at most.
constexpr std::size_t kOffsetsWritten = 32;

// The figures of a batch, chunk by chunk, and where its numerals start and end. Each array of
// chunks has one more entry, for the batch's end, where no bit is set.
struct Batch {
  std::uint64_t reversed_ones[kBatchChunks + 1];  // '1' masks, byte 0 of a chunk in bit 63
  std::uint64_t zeros[kBatchChunks + 1];          // '0' masks
  std::uint64_t other[kBatchChunks + 1];          // masks of text other than '0' and '1'
  std::uint32_t zeros_before[kBatchChunks + 1];   // '0' bytes in the chunks before
  std::uint32_t other_before[kBatchChunks + 1];
  std::uint64_t any_other;  // nonzero when the batch holds another byte
  // Offsets of the numerals' first bytes and of the bytes after them, in order, with room for
  // kOffsetsWritten more than their most, kBatchBytes / 2.
  std::uint16_t starts[kBatchBytes / 2 + kOffsetsWritten];
  std::uint16_t ends[kBatchBytes / 2 + kOffsetsWritten];
  std::size_t start_count;
  std::size_t end_count;
};

// Writes the offsets of the set bits of a chunk for scan paths that have no faster means: eight at
// a time whether set or not, as most chunks hold fewer numerals.
struct OffsetsEightAtATime {
  // Writes the offsets of the set bits of `bits`, plus `base`, to `offsets`: at most
  // kOffsetsWritten of them.
  static void writeOffsets(std::uint64_t bits, unsigned base, std::uint16_t* offsets) {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;  // keeps the count of a 0 defined
    for (unsigned written = 0; written < kOffsetsWritten; written += 8, offsets += 8) {
      for (unsigned i = 0; i < 8; ++i, bits &= bits - 1) {
        offsets[i] =
            static_cast<std::uint16_t>(base + static_cast<unsigned>(__builtin_ctzll(bits | kTop)));
      }
      if (bits == 0) return;
    }
  }
};

// Gathers the figures of the batch `bytes[0, size)`, where size <= kBatchBytes, whose first
// byte begins a numeral or is whitespace. A numeral that runs to `size` gets no end.
template <typename Chunks>
[[gnu::always_inline]] inline void gatherBatch(const char* bytes, std::size_t size, Batch& batch) {
  std::uint64_t text_before = 0;  // the text mask of the chunk before
  std::uint32_t zeros_before = 0;
  std::uint32_t other_before = 0;
  batch.any_other = 0;
  batch.start_count = 0;
  batch.end_count = 0;
  std::size_t chunk = 0;
  for (; 64 * chunk < size; ++chunk) {
    const std::size_t base = 64 * chunk;
    const ChunkMasks masks = Chunks::masks(bytes + base);
    const std::uint64_t inside =
        bitsBelow(size - base < 64 ? static_cast<unsigned>(size - base) : 64);
    const std::uint64_t whitespace = masks.whitespace | ~inside;
    const std::uint64_t text = ~whitespace;
    const std::uint64_t zeros = masks.zeros & inside;
    const std::uint64_t other = text & ~(masks.zeros | masks.ones);
    const std::uint64_t after_text = (text << 1) | (text_before >> 63);
    text_before = text;
    batch.reversed_ones[chunk] = reversedBits(masks.ones);
    batch.zeros[chunk] = zeros;
    batch.other[chunk] = other;
    batch.zeros_before[chunk] = zeros_before;
    batch.other_before[chunk] = other_before;
    zeros_before += bitCount(zeros);
    other_before += bitCount(other);
    batch.any_other |= other;
    const std::uint64_t starts = text & ~after_text;
    const std::uint64_t ends = whitespace & after_text & inside;
    Chunks::writeOffsets(starts, static_cast<unsigned>(base), batch.starts + batch.start_count);
    Chunks::writeOffsets(ends, static_cast<unsigned>(base), batch.ends + batch.end_count);
    batch.start_count += bitCount(starts);
    batch.end_count += bitCount(ends);
  }
  batch.reversed_ones[chunk] = 0;
  batch.zeros[chunk] = 0;
  batch.other[chunk] = 0;
  batch.zeros_before[chunk] = zeros_before;
  batch.other_before[chunk] = other_before;
}

// Returns how many bits of `masks`, chunk by chunk with `before` the counts of whole chunks,
// lie below bit `at` of the batch.
inline std::uint32_t countBefore(const std::uint64_t* masks, const std::uint32_t* before,
                                 std::size_t at) {
  const std::size_t chunk = at / 64;
  return before[chunk] + bitCount(masks[chunk] & ((std::uint64_t{1} << (at % 64)) - 1));
}

// The value of the numeral [start, end) of the batch, from its last 32 digits or fewer.
inline std::int32_t valueInBatch(const Batch& batch, std::size_t start, std::size_t end) {
  const std::size_t from = end - start > 32 ? end - 32 : start;
  const std::size_t chunk = from / 64;
  const unsigned shift = from % 64;
  const std::uint64_t window = (batch.reversed_ones[chunk] << shift) |
                               ((batch.reversed_ones[chunk + 1] >> 1) >> (63 - shift));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(window >> (64 - (end - from))));
}

// Visits the first `count` numerals of `batch`, which starts at `from` of the stretch, as
// walkNumerals() does, looking for other bytes only when `kAnyOther`; returns how many it
// visited before visit said to stop, or `count`.
template <bool kAnyOther, typename Visit>
[[gnu::always_inline]] inline std::size_t visitBatch(const Batch& batch, std::size_t from,
                                                     std::size_t count, Visit& visit) {
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t start = batch.starts[k];
    const std::size_t end = batch.ends[k];
    const std::size_t zeros = countBefore(batch.zeros, batch.zeros_before, end) -
                              countBefore(batch.zeros, batch.zeros_before, start);
    const bool other = kAnyOther && countBefore(batch.other, batch.other_before, end) !=
                                        countBefore(batch.other, batch.other_before, start);
    if (!visit(from + start, from + end, zeros, other, valueInBatch(batch, start, end))) {
      return k;
    }
  }
  return count;
}

// Returns how many bytes at the start of bytes[0, size) are not whitespace.
template <typename Chunks>
inline std::size_t leadingTextWith(const char* bytes, std::size_t size) {
  for (std::size_t base = 0; base < size; base += 64) {
    const std::uint64_t whitespace = Chunks::masks(bytes + base).whitespace;
    if (whitespace != 0) {
      const std::size_t at = base + static_cast<unsigned>(__builtin_ctzll(whitespace));
      return at < size ? at : size;
    }
  }
  return size;
}

// A numeral of a batch's length or more, walked over on its own.
struct MeasuredNumeral {
  std::size_t end;    // the offset of the byte after it
  std::size_t zeros;  // its '0' bytes
  bool other;         // it holds a byte other than '0' and '1'
};

// Returns the numeral that starts at bytes[0] and ends at the first whitespace or at `size`,
// counted in one pass over it.
template <typename Chunks>
inline MeasuredNumeral measureLongNumeral(const char* bytes, std::size_t size) {
  MeasuredNumeral numeral{size, 0, false};
  for (std::size_t base = 0; base < size; base += 64) {
    const ChunkMasks masks = Chunks::masks(bytes + base);
    std::uint64_t inside = bitsBelow(size - base < 64 ? static_cast<unsigned>(size - base) : 64);
    const std::uint64_t whitespace = masks.whitespace & inside;
    if (whitespace != 0) {
      const auto end = static_cast<unsigned>(__builtin_ctzll(whitespace));
      inside = bitsBelow(end);
      numeral.end = base + end;
    }
    numeral.zeros += bitCount(masks.zeros & inside);
    numeral.other = numeral.other || (~(masks.zeros | masks.ones) & inside) != 0;
    if (whitespace != 0) break;
  }
  return numeral;
}

// The value of a numeral of 64 bytes or more whose last byte is just before `end`: its last 32
// digits, the last one in bit 0 once reversed.
template <typename Chunks>
inline std::int32_t valueEndingAt(const char* end) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(reversedBits(Chunks::masks(end - 64).ones)));
}

// Walks the numerals of bytes[0, size) in order, calling visit(start, end, zeros, other, value)
// for each: its bytes [start, end), how many are '0', whether any is neither '0' nor '1', and
// its value; stops when visit returns false. The first byte begins a numeral or is whitespace.
// A numeral that runs to `size` is visited only when `ends_at_size`. Returns the end of the
// numeral visited last when visit stopped the walk, otherwise the start of the numeral left
// unvisited, or else `size`.
template <typename Chunks, typename Visit>
[[gnu::always_inline]] inline std::size_t walkNumerals(const char* bytes, std::size_t size,
                                                       bool ends_at_size, Visit visit) {
  Batch batch;
  for (std::size_t from = 0; from < size;) {
    const std::size_t batch_size = size - from < kBatchBytes ? size - from : kBatchBytes;
    const bool last = from + batch_size == size;
    gatherBatch<Chunks>(bytes + from, batch_size, batch);
    std::size_t whole = batch.end_count;
    if (batch.start_count > whole && last && ends_at_size) {
      batch.ends[whole++] = static_cast<std::uint16_t>(batch_size);
    }
    const std::size_t visited = batch.any_other != 0 ? visitBatch<true>(batch, from, whole, visit)
                                                     : visitBatch<false>(batch, from, whole, visit);
    if (visited < whole) return from + batch.ends[visited];
    if (batch.start_count == whole) {
      from += batch_size;
    } else if (batch.starts[whole] > 0) {
      from += batch.starts[whole];  // the next batch begins with the numeral left
    } else if (last) {
      return from;  // one numeral, which runs to `size`
    } else {
      // One numeral, at least as long as a batch.
      const MeasuredNumeral numeral = measureLongNumeral<Chunks>(bytes + from, size - from);
      if (numeral.end == size - from && !ends_at_size) return from;
      const std::size_t end = from + numeral.end;
      if (!visit(from, end, numeral.zeros, numeral.other, valueEndingAt<Chunks>(bytes + end))) {
        return end;
      }
      from = end;
    }
  }
  return size;
}

// Copies the line of `length` bytes at `text`, and the two bytes `line_end` after it, to both
// `to`s, in whole 64-byte moves: it reads and writes up to 63 bytes past the line.
inline void copyLineTwice(const char* text, std::size_t length, const char (&line_end)[2],
                          char* to_1, char* to_2) {
  constexpr std::size_t kMove = 64;
  for (std::size_t at = 0; at < length; at += kMove) {
    char bytes[kMove];
    __builtin_memcpy(bytes, text + at, kMove);
    __builtin_memcpy(to_1 + at, bytes, kMove);
    __builtin_memcpy(to_2 + at, bytes, kMove);
  }
  __builtin_memcpy(to_1 + length, line_end, 2);
  __builtin_memcpy(to_2 + length, line_end, 2);
}

template <typename Chunks>
inline std::size_t classifyStretchWith(const StretchToClassify& stretch, Tally& tally,
                                       StretchFinds& finds, LineOutputs& out) {
  if (stretch.most == 0) return 0;
  // A line end of one byte is written twice, the second time where the next line begins.
  const char line_end[2] = {stretch.line_end.front(), stretch.line_end.back()};
  const std::size_t line_end_size = stretch.line_end.size();
  // Copies that can stay in registers: the lines written may alias any memory.
  const char* const bytes = stretch.bytes;
  Tally counts = tally;
  std::uint64_t left = stretch.most;
  char* even = out.even;
  char* divisible_by_8 = out.divisible_by_8;
  auto visit = [&](std::size_t start, std::size_t end, std::size_t zeros, bool other,
                   std::int32_t value) {
    const std::size_t length = end - start;
    copyLineTwice(bytes + start, length, line_end, even, divisible_by_8);
    const NoteworthyNumeral here{true, counts.classified, start, length};
    const KeptLine kept = countNumeral(counts, length, zeros, other, value, [&](Standout standout) {
      switch (standout) {
        case Standout::kSmallest:
          finds.smallest = here;
          break;
        case Standout::kLargest:
          finds.largest = here;
          break;
        case Standout::kHoldsOtherBytes:
          finds.holding_other_bytes[finds.holding_other_count++] = here;
          break;
      }
    });
    // Kept or not without a branch: the tests are random on real lists.
    even += (length + line_end_size) * kept.even_copies;
    divisible_by_8 += (length + line_end_size) * kept.divisible_by_8_copies;
    return --left != 0;
  };
  const std::size_t stopped = walkNumerals<Chunks>(bytes, stretch.size, stretch.ends_list, visit);
  tally = counts;
  out = {even, divisible_by_8};
  return stopped;
}

// Returns the functions of the scan path that `Chunks` gives the figures of chunks for:
// ChunkMasks Chunks::masks(const char* chunk), and void Chunks::writeOffsets(std::uint64_t bits,
// unsigned base, std::uint16_t* offsets) that works as OffsetsEightAtATime's does, which a path
// may take by deriving from it.
template <typename Chunks>
ScanFunctions scanFunctionsWith() {
  return {[](const char* bytes, std::size_t size) { return leadingTextWith<Chunks>(bytes, size); },
          [](const StretchToClassify& stretch, Tally& tally, StretchFinds& finds,
             LineOutputs& out) { return classifyStretchWith<Chunks>(stretch, tally, finds, out); }};
}

}  // namespace
