// The first stage of the scan of a stretch, which every vector scan path shares: it finds the
// numerals and their figures, and knows nothing of the rules or the results. A path supplies the
// masks of 64 bytes (whitespace, digits, '1's) and may supply a faster way to list a mask's set
// bits; this turns them into numerals a batch of up to 8 KiB at a time, in two passes:
//   1. chunk by chunk: the masks, and the offsets of the edges where text begins or ends;
//   2. numeral by numeral, two edges at a time: where it starts, its length from its edges, its
//      value from the '1' masks that end where it ends, its '0' bytes as its length less its '1's
//      and other bytes. A path with lanes (NumeralLanes) does this for several numerals at once.
// A numeral that goes on past its batch is carried into the next with its counts so far. What a
// batch found goes to the second stage (classify_found.hpp), which applies the rules. Each
// including file gets its own copy, built for its own processor features, so it calls no
// function of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/block_scan.hpp"
#include "scan/classify_found.hpp"

// The functions of one scan path.
struct ScanFunctions {
  std::size_t (*leading_text)(const char* bytes, std::size_t size);
  std::uint64_t (*line_feeds)(const char* bytes, std::size_t size);
  std::size_t (*classify_stretch)(const StretchToClassify& stretch, Tally& tally,
                                  StretchFinds& finds, LineOutputs& out);
};

namespace {

// Of 64 bytes, bit i telling about byte i, but for ones_reversed.
struct ChunkMasks {
  std::uint64_t whitespace;
  std::uint64_t digits;  // '0' or '1'
  // '1', bit 63 - i telling about byte i: read as a number, the chunk's digits in their order.
  std::uint64_t ones_reversed;
};

// The bits below bit `count` (0 to 64).
inline std::uint64_t bitsBelow(unsigned count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// The count of the set bits of each four bits of `bits`, and of each eight: of a 64-bit word, or
// of each in a vector of them. Two bits at a time, then four, then eight.
template <typename Bits>
inline Bits bitCountsOfFours(Bits bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  return (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
}
template <typename Bits>
inline Bits bitCountsOfEights(Bits bits) {
  const Bits fours = bitCountsOfFours(bits);
  return (fours + (fours >> 4)) & 0x0f0f0f0f0f0f0f0f;
}

inline unsigned bitCount(std::uint64_t bits) {
#if defined(__POPCNT__)
  return static_cast<unsigned>(__builtin_popcountll(bits));
#else
  // Without the instruction, the compiler's builtin is a call into its runtime: counted here in
  // the word, and the bytes' counts summed by a multiplication.
  return static_cast<unsigned>((bitCountsOfEights(bits) * 0x0101010101010101) >> 56);
#endif
}

// The 64 bits of the 128-bit number `high`:`low` that begin `at % 64` bits below its top.
inline std::uint64_t bitsAcross(std::uint64_t high, std::uint64_t low, std::size_t at) {
#if defined(__SIZEOF_INT128__)
  // One double shift, when the remainder is taken here: the compiler then sees it stays below 64.
  __extension__ typedef unsigned __int128 Joined;
  const Joined joined = static_cast<Joined>(high) << 64 | low;
  return static_cast<std::uint64_t>(joined << (at % 64) >> 64);
#else
  const unsigned shift = static_cast<unsigned>(at % 64);
  return (high << shift) | (low >> 1 >> (63 - shift));
#endif
}

// A stretch is walked a batch of this many chunks of 64 bytes at a time.
constexpr std::size_t kBatchChunks = 128;
constexpr std::size_t kBatchBytes = 64 * kBatchChunks;

// How many entries a scan path may write when it writes the offsets of a chunk's set bits: as
// many as the chunk has bytes.
constexpr std::size_t kOffsetsWritten = 64;

// The figures of a batch, chunk by chunk, and the edges of its numerals. Each array of chunks has
// one more entry, for the batch's end, where no bit is set.
struct Batch {
  // The ones_reversed masks: entry c + 1 for chunk c, and entry 0 for the chunk before the batch,
  // where the last digits of a numeral carried in may be.
  std::uint64_t ones[kBatchChunks + 2];
  // Masks of text other than '0' and '1'; the last chunk's may tell of bytes past the batch.
  std::uint64_t other[kBatchChunks + 1];
  std::uint64_t any_other;  // nonzero when the batch, or its last chunk, holds another byte
  // The offsets where text begins or ends, in order, so that begins and ends alternate; with
  // room for kOffsetsWritten more than a batch has bytes.
  std::uint16_t edges[kBatchBytes + kOffsetsWritten];
  std::size_t edge_count;
};

// Writes the offsets of the set bits of a chunk for scan paths that have no faster means: eight at
// a time whether set or not, as most chunks hold fewer edges.
struct OffsetsEightAtATime {
  // Writes the offsets of the set bits of `bits`, plus `base`, to `offsets`, and returns how many
  // there are; writes up to kOffsetsWritten entries.
  static std::size_t writeOffsets(std::uint64_t bits, unsigned base, std::uint16_t* offsets) {
    std::uint64_t rest = bits;
    for (unsigned written = 0; written < kOffsetsWritten; written += 8, offsets += 8) {
      for (unsigned i = 0; i < 8; ++i) {
        // The rest first, so that the count of trailing zeros may write over the register of
        // `rest`: older processors' tzcnt waits for the register it writes.
        const std::uint64_t lowest_cleared = rest & (rest - 1);
        offsets[i] = static_cast<std::uint16_t>(base + trailingZeros(rest));
        rest = lowest_cleared;
      }
      if (rest == 0) break;
    }
    return bitCount(bits);  // counted once, outside the loop
  }

  // The count of the zeros below the lowest set bit, and for 0 any count up to 64.
  static unsigned trailingZeros(std::uint64_t bits) {
#if defined(__BMI__) && defined(__x86_64__)
    return static_cast<unsigned>(__builtin_ia32_tzcnt_u64(bits));  // 64 for 0
#else
    return static_cast<unsigned>(__builtin_ctzll(bits | std::uint64_t{1} << 63));
#endif
  }
};

// Gathers the figures of the batch `bytes[0, size)`, where size <= kBatchBytes, whose first byte
// goes on a numeral of the batch before when `in_text`. The edge at `size` is left out. Leaves
// the first entry of `batch.ones` as it is.
template <typename Chunks>
[[gnu::always_inline]] inline void gatherBatch(const char* bytes, std::size_t size, bool in_text,
                                               Batch& batch) {
  std::uint64_t text_before = in_text ? std::uint64_t{1} << 63 : 0;  // the text of the chunk before
  // Kept in locals through the loop, where they can stay in registers, and stored after it.
  std::uint64_t any_other = 0;
  std::size_t edge_count = 0;
  std::size_t chunk = 0;
  for (; 64 * chunk < size; ++chunk) {
    const std::size_t base = 64 * chunk;
    const ChunkMasks masks = Chunks::masks(bytes + base);
    const std::uint64_t text = ~masks.whitespace;
    const std::uint64_t other = text & ~masks.digits;
    const std::uint64_t edges = text ^ ((text << 1) | (text_before >> 63));
    text_before = text;
    batch.ones[chunk + 1] = masks.ones_reversed;
    batch.other[chunk] = other;
    any_other |= other;
    edge_count +=
        Chunks::writeOffsets(edges, static_cast<unsigned>(base), batch.edges + edge_count);
  }
  // The last chunk may go on past the batch into bytes that may hold anything: their edges are
  // dropped here, once, rather than masked off in every chunk.
  while (edge_count != 0 && batch.edges[edge_count - 1] >= size) --edge_count;
  batch.any_other = any_other;
  batch.edge_count = edge_count;
  batch.ones[chunk + 1] = 0;
  batch.other[chunk] = 0;
}

// Returns how many bits of the batch's `masks`, one a chunk, lie in [from, to) (from <= to): a
// chunk at a time, which most numerals take one or two of; with bit 63 - i of a mask telling
// about byte i when `kReversed`. For the scan path of `Chunks` (whose name its copy then bears),
// and kept out of line, as few numerals need it, to leave the registers of the walk that calls
// it alone.
template <bool kReversed, typename Chunks>
[[gnu::noinline]] std::uint32_t countBetween(const std::uint64_t* masks, std::size_t from,
                                             std::size_t to) {
  // The bits of the bytes of a chunk from byte `at` on.
  const auto from_byte = [](unsigned at) {
    return kReversed ? bitsBelow(64 - at) : ~bitsBelow(at);
  };
  std::size_t chunk = from / 64;
  std::uint64_t bits = masks[chunk] & from_byte(from % 64);
  std::uint32_t count = 0;
  for (; chunk != to / 64; bits = masks[++chunk]) count += bitCount(bits);
  return count + bitCount(bits & ~from_byte(to % 64));
}

// Counts of '0' bytes and of other bytes (neither '0' nor '1') in some of a batch.
struct ByteCounts {
  std::uint32_t zeros;
  std::uint32_t other;
};

// Returns the counts of the bytes of `batch` in [from, to), which are all text: those neither
// '1' nor other bytes are '0'.
template <typename Chunks>
inline ByteCounts countsBetween(const Batch& batch, std::size_t from, std::size_t to) {
  const std::uint32_t ones = countBetween<true, Chunks>(batch.ones + 1, from, to);
  const std::uint32_t other =
      batch.any_other != 0 ? countBetween<false, Chunks>(batch.other, from, to) : 0;
  return {static_cast<std::uint32_t>(to - from) - ones - other, other};
}

// The 64 bytes of a batch before byte `end`, as a number whose bit 0 is the byte before `end`, 1
// where the byte is '1': read from `batch.ones` (the chunk before the batch's too).
inline std::uint64_t onesEndingAt(const Batch& batch, std::size_t end) {
  const std::size_t chunk = end / 64;
  return bitsAcross(batch.ones[chunk], batch.ones[chunk + 1], end);
}

// The last 64 digits or fewer of a numeral of `length` bytes (at least 1) whose last 64 bytes are
// `last_64` (read as onesEndingAt() gives them), 1 for each '1'.
inline std::uint64_t lastDigits(std::uint64_t last_64, std::size_t length) {
  return last_64 & bitsBelow(length < 64 ? static_cast<unsigned>(length) : 64);
}

// lastDigits() for a numeral of `batch` of 1 to 64 bytes from byte `start` on; any bits for a
// longer one. Read from the 64 bytes that begin where it begins, which then need one shift, where
// those that end where it ends need two.
inline std::uint64_t lastDigitsOfShort(const Batch& batch, std::size_t start, std::size_t length) {
  const std::size_t chunk = start / 64;
  const std::uint64_t first_64 = bitsAcross(batch.ones[chunk + 1], batch.ones[chunk + 2], start);
  return first_64 >> (static_cast<unsigned>(-length) % 64);
}

// The value of a numeral whose last digits are `digits` (as lastDigits() gives them): its last 32.
inline std::int32_t valueOf(std::uint64_t digits) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(digits));
}

// The figures of as many numerals at once as a scan path's lanes hold (GCC vectors of 32-bit
// integers), which it gives with a function
//   NumeralLanes<Lanes> Chunks::numeralLanes(const Batch& batch, const std::uint16_t* edge)
// for the numerals whose edges come from `edge` on, as the numeral by numeral search works them
// out: the '0' bytes and the value right only for numerals of at most 64 bytes. It tells whether
// any lane of a mask holds with a function `bool Chunks::anySet(Lanes mask)`.
template <typename Lanes>
struct NumeralLanes {
  Lanes start;  // in the batch
  Lanes length;
  Lanes zeros;  // '0' bytes
  Lanes value;
};

// Whether the scan path `Chunks` gives the figures of numerals in lanes.
template <typename Chunks>
constexpr bool kHasLanes = requires {
  typename Chunks::Lanes;
};

// How many numerals the lanes of `Lanes` hold, a 32-bit integer each.
template <typename Lanes>
inline constexpr std::size_t kLaneCount = sizeof(Lanes) / sizeof(std::int32_t);

// Puts in `found`, as its numeral `i`, the numeral of `length` bytes from `start` in the stretch.
inline void putFound(FoundNumerals& found, std::size_t i, std::size_t start, std::size_t length,
                     std::uint32_t zeros, std::uint32_t other, std::int32_t value) {
  found.start[i] = static_cast<std::uint32_t>(start);
  found.length[i] = static_cast<std::int32_t>(length);
  found.zeros[i] = static_cast<std::int32_t>(zeros);
  found.value[i] = value;
  if (other != 0) found.with_other[found.with_other_count++] = static_cast<std::uint32_t>(i);
}

// Adds to `found` the numeral of `length` bytes from `start` in the stretch.
inline void addFound(FoundNumerals& found, std::size_t start, std::size_t length,
                     std::uint32_t zeros, std::uint32_t other, std::int32_t value) {
  putFound(found, found.count, start, length, zeros, other, value);
  ++found.count;
}

// Adds to `found` the `count` numerals of `batch`, which begins at `from` in the stretch, whose
// edges come from `edge` on, one by one, looking for other bytes only when `kAnyOther`.
template <typename Chunks, bool kAnyOther>
[[gnu::noinline]] void findOneByOne(const Batch& batch, std::size_t from, const std::uint16_t* edge,
                                    std::size_t count, FoundNumerals& found) {
  for (; count != 0; --count, edge += 2) {
    const std::size_t start = edge[0];
    const std::size_t end = edge[1];
    const std::size_t length = end - start;
    const std::uint64_t digits = lastDigits(onesEndingAt(batch, end), length);
    if (!kAnyOther && length <= 64) [[likely]] {  // all its digits, all '0' or '1'
      addFound(found, from + start, length, static_cast<std::uint32_t>(length - bitCount(digits)),
               0, valueOf(digits));
    } else {
      const ByteCounts counts = countsBetween<Chunks>(batch, start, end);
      addFound(found, from + start, length, counts.zeros, counts.other, valueOf(digits));
    }
  }
}

// Adds to `found` the `count` numerals of `batch`, which begins at `from` in the stretch, whose
// edges come from `edge` on, looking for other bytes only when `kAnyOther`, and as many at once as
// `Chunks` has lanes for where it can.
template <typename Chunks, bool kAnyOther>
[[gnu::noinline]] void findInBatch(const Batch& batch, std::size_t from, const std::uint16_t* edge,
                                   std::size_t count, FoundNumerals& found) {
  if constexpr (kHasLanes<Chunks> && !kAnyOther) {
    typedef typename Chunks::Lanes Lanes;
    constexpr std::size_t kLanes = kLaneCount<Lanes>;
    // Walked to an end rather than counted down, to keep one count fewer through the loop.
    const std::uint16_t* const lanes_end = edge + 2 * (count - count % kLanes);
    count %= kLanes;
    std::size_t at = found.count;  // in a register through the loop
    for (; edge != lanes_end; edge += 2 * kLanes, at += kLanes) {
      const NumeralLanes<Lanes> lanes = Chunks::numeralLanes(batch, edge);
      if (Chunks::anySet(lanes.length > 64)) [[unlikely]] {
        found.count = at;  // which the numerals one by one take on by kLanes
        findOneByOne<Chunks, false>(batch, from, edge, kLanes, found);
        continue;
      }
      const Lanes start = lanes.start + static_cast<std::int32_t>(from);
      __builtin_memcpy(found.start + at, &start, sizeof start);
      __builtin_memcpy(found.length + at, &lanes.length, sizeof start);
      __builtin_memcpy(found.zeros + at, &lanes.zeros, sizeof start);
      __builtin_memcpy(found.value + at, &lanes.value, sizeof start);
    }
    found.count = at;
  }
  findOneByOne<Chunks, kAnyOther>(batch, from, edge, count, found);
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

// A numeral that a batch leaves open, with its counts so far.
struct OpenNumeral {
  bool open = false;
  std::size_t start = 0;  // in the stretch
  std::uint32_t zeros = 0;
  std::uint32_t other = 0;
};

// Finds the numerals of bytes[0, size) in order, at most `most` (at least 1) of them, a batch at a
// time, and hands each batch's to `classifier.classify()`. The first byte begins a numeral or is
// whitespace. A numeral that runs to `size` is found only when `ends_at_size`. Returns the end of
// the numeral found last when it found `most`, otherwise the start of the numeral left unfound,
// or else `size`.
template <typename Chunks>
[[gnu::always_inline]] inline std::size_t findNumerals(const char* bytes, std::size_t size,
                                                       bool ends_at_size, std::uint64_t most,
                                                       FoundClassifier<Chunks>& classifier) {
  Batch batch;
  FoundNumerals found;
  batch.ones[kBatchChunks] = 0;  // what entry 0 takes first: no digits before
  OpenNumeral numeral;
  std::size_t batch_size = 0;
  for (std::size_t from = 0; from < size; from += batch_size) {
    batch_size = size - from < kBatchBytes ? size - from : kBatchBytes;
    batch.ones[0] = batch.ones[kBatchChunks];  // the last chunk before
    gatherBatch<Chunks>(bytes + from, batch_size, numeral.open, batch);
    found.count = found.with_other_count = 0;
    const std::uint16_t* edge = batch.edges;
    const std::uint16_t* const edges_end = batch.edges + batch.edge_count;
    if (numeral.open) {
      const bool ends_here = edge != edges_end;  // or goes on through the batch
      const std::size_t end = ends_here ? *edge++ : batch_size;
      const ByteCounts counts = countsBetween<Chunks>(batch, 0, end);
      numeral.zeros += counts.zeros;
      numeral.other += counts.other;
      if (!ends_here) continue;
      const std::size_t length = from + end - numeral.start;
      addFound(found, numeral.start, length, numeral.zeros, numeral.other,
               valueOf(lastDigits(onesEndingAt(batch, end), length)));
      numeral.open = false;
      if (--most == 0) {
        classifier.classify(found);
        return from + end;
      }
    }
    const auto pairs = static_cast<std::size_t>(edges_end - edge) / 2;
    std::size_t count = pairs < most ? pairs : static_cast<std::size_t>(most);
    most -= count;
    // As many at a time as `found` has room for, so that it stays small; and the numeral carried
    // into the batch, which it may hold, though the batch begins no other.
    do {
      const std::size_t room = FoundNumerals::kRoom - found.count;
      const std::size_t now = count < room ? count : room;
      if (batch.any_other != 0) {
        findInBatch<Chunks, true>(batch, from, edge, now, found);
      } else {
        findInBatch<Chunks, false>(batch, from, edge, now, found);
      }
      classifier.classify(found);
      found.count = found.with_other_count = 0;
      edge += 2 * now;
      count -= now;
    } while (count != 0);
    if (most == 0) return from + edge[-1];
    if (edge != edges_end) {  // a numeral begins and runs to the batch's end
      const std::size_t start = *edge;
      const ByteCounts counts = countsBetween<Chunks>(batch, start, batch_size);
      numeral = {true, from + start, counts.zeros, counts.other};
    }
  }
  if (!numeral.open) return size;
  if (!ends_at_size) return numeral.start;
  const std::size_t length = size - numeral.start;
  found.count = found.with_other_count = 0;
  addFound(found, numeral.start, length, numeral.zeros, numeral.other,
           valueOf(lastDigits(onesEndingAt(batch, batch_size), length)));
  classifier.classify(found);
  return size;
}

// Bytes compared at once when counting line feeds: as many as the registers hold.
typedef unsigned char ByteLanes __attribute__((vector_size(sizeof(LineMove))));

// Returns how many of bytes[0, size) are line feeds, for the scan path of `Chunks` (whose name
// its copy then bears).
template <typename Chunks>
inline std::uint64_t countLineFeedsWith(const char* bytes, std::size_t size) {
  constexpr std::size_t kStep = 128;  // a few compares a step, for fewer steps
  constexpr std::size_t kCompares = kStep / sizeof(ByteLanes);
  std::uint64_t count = 0;
  std::size_t at = 0;
  while (size - at >= kStep) {
    // A lane counts up to kCompares a step, and 255 before the lanes are summed.
    constexpr std::size_t kMostSteps = 255 / kCompares;
    const std::size_t steps = (size - at) / kStep < kMostSteps ? (size - at) / kStep : kMostSteps;
    ByteLanes tally{};
    for (std::size_t step = 0; step < steps; ++step, at += kStep) {
      ByteLanes found{};
      for (std::size_t compare = 0; compare < kCompares; ++compare) {
        ByteLanes lanes;
        __builtin_memcpy(&lanes, bytes + at + compare * sizeof lanes, sizeof lanes);
        found += __builtin_convertvector(lanes == '\n', ByteLanes);  // 255 where one is
      }
      tally -= found;
    }
    for (std::size_t lane = 0; lane < sizeof(ByteLanes); ++lane) count += tally[lane];
  }
  for (; at < size; ++at) count += bytes[at] == '\n' ? 1 : 0;
  return count;
}

template <typename Chunks>
inline std::size_t classifyStretchWith(const StretchToClassify& stretch, Tally& tally,
                                       StretchFinds& finds, LineOutputs& out) {
  if (stretch.most == 0) return 0;
  FoundClassifier<Chunks> classifier(stretch, tally, finds, out);
  const std::size_t stopped = findNumerals<Chunks>(stretch.bytes, stretch.size, stretch.ends_list,
                                                   stretch.most, classifier);
  tally = classifier.tally();
  out = classifier.outputs();
  return stopped;
}

// Returns the functions of the scan path that `Chunks` gives the figures of chunks for:
// ChunkMasks Chunks::masks(const char* chunk), which reads 64 bytes, and
// std::size_t Chunks::writeOffsets(std::uint64_t bits, unsigned base, std::uint16_t* offsets) that
// works as OffsetsEightAtATime's does, which a path may take by deriving from it.
template <typename Chunks>
ScanFunctions scanFunctionsWith() {
  return {[](const char* bytes, std::size_t size) { return leadingTextWith<Chunks>(bytes, size); },
          countLineFeedsWith<Chunks>,
          [](const StretchToClassify& stretch, Tally& tally, StretchFinds& finds,
             LineOutputs& out) { return classifyStretchWith<Chunks>(stretch, tally, finds, out); }};
}

}  // namespace
