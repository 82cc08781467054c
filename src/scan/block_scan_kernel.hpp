// The scan of a stretch that every vector scan path shares. A path supplies the masks of 64
// bytes (whitespace, digits, '1's) and may supply a faster way to list a mask's set bits; this
// turns them into numerals a batch of up to 8 KiB at a time, in two passes:
//   1. chunk by chunk: the masks, and the offsets of the edges where text begins or ends;
//   2. numeral by numeral, two edges at a time: its length from its edges, its value from the
//      '1' masks that end where it ends, its '0' bytes as its length less its '1's and other
//      bytes; then the rules of countNumeral(), and its line copied into the outputs that keep
//      it. A path with lanes (NumeralLanes) does this for several numerals at once.
// A numeral that goes on past its batch is carried into the next with its counts so far. Each
// including file gets its own copy, built for its own processor features, so it calls no
// function of the standard library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/block_scan.hpp"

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
// for the numerals whose edges come from `edge` on, as the numeral by numeral walk works them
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

// The LaneCounts of the lanes of `Chunks`, if it has any.
template <typename Chunks>
auto laneCountsOf() {
  if constexpr (kHasLanes<Chunks>) {
    return LaneCounts<typename Chunks::Lanes>{};
  } else {
    return nullptr;
  }
}

// The ExtremeLanes of `tally` in the lanes of `Chunks`, if it has any.
template <typename Chunks>
auto laneExtremesOf(const Tally& tally) {
  if constexpr (kHasLanes<Chunks>) {
    return extremeLanesOf<typename Chunks::Lanes>(tally);
  } else {
    return nullptr;
  }
}

// Visits the `count` numerals of `batch`, whose bytes are at `text`, whose edges come from `edge`
// on, as walkNumerals() does, looking for other bytes only when `kAnyOther`, and handing
// visitor.visitLanes() as many at once as `Chunks` has lanes for where it can; returns the
// visitor. Out of line, taking and giving back the visitor as a value, so that what the visits
// keep can stay in registers through the batch, where the walk around it needs many of its own.
template <typename Chunks, bool kAnyOther, typename Visitor>
[[gnu::noinline]] Visitor visitBatch(const Batch& batch, const char* text,
                                     const std::uint16_t* edge, std::size_t count,
                                     Visitor visitor) {
  auto visit_one = [&](const std::uint16_t* edges) {
    const std::size_t start = edges[0];
    const std::size_t end = edges[1];
    const std::size_t length = end - start;
    const std::uint64_t digits = lastDigits(onesEndingAt(batch, end), length);
    if (!kAnyOther && length <= 64) [[likely]] {  // all its digits, all '0' or '1'
      visitor.visit(text + start, length, length - bitCount(digits), false, valueOf(digits));
    } else {
      const ByteCounts counts = countsBetween<Chunks>(batch, start, end);
      visitor.visit(text + start, length, counts.zeros, counts.other != 0, valueOf(digits));
    }
  };
  if constexpr (kHasLanes<Chunks> && !kAnyOther) {
    constexpr std::size_t kLanes = kLaneCount<typename Chunks::Lanes>;
    // Walked to an end rather than counted down, to keep one count fewer through the loop.
    const std::uint16_t* const lanes_end = edge + 2 * (count - count % kLanes);
    count %= kLanes;
    for (; edge != lanes_end; edge += 2 * kLanes) {
      const auto lanes = Chunks::numeralLanes(batch, edge);
      if (Chunks::anySet(lanes.length > 64) || !visitor.visitLanes(text, lanes)) [[unlikely]] {
        for (std::size_t i = 0; i < kLanes; ++i) visit_one(edge + 2 * i);
      }
    }
  }
  for (; count != 0; --count, edge += 2) visit_one(edge);
  return visitor;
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

// Walks the numerals of bytes[0, size) in order, at most `most` (at least 1) of them, calling
// visitor.visit(text, length, zeros, other, value) for each: its bytes [text, text + length), how
// many are '0', whether any is neither '0' nor '1', and its value; or visitor.visitLanes(text,
// lanes) for as many at once as the path has lanes for (kHasLanes), none holding other bytes, with
// the bytes of the batch at `text`, which returns false, having done nothing, for them to be
// visited one by one. The first byte begins a numeral or is whitespace. A numeral that runs to
// `size` is visited only when `ends_at_size`. Returns the end of the numeral visited last when it
// visited `most`, otherwise the start of the numeral left unvisited, or else `size`.
template <typename Chunks, typename Visitor>
[[gnu::always_inline]] inline std::size_t walkNumerals(const char* bytes, std::size_t size,
                                                       bool ends_at_size, std::uint64_t most,
                                                       Visitor& visitor) {
  Batch batch;
  batch.ones[kBatchChunks] = 0;  // what entry 0 takes first: no digits before
  OpenNumeral numeral;
  std::size_t batch_size = 0;
  for (std::size_t from = 0; from < size; from += batch_size) {
    batch_size = size - from < kBatchBytes ? size - from : kBatchBytes;
    batch.ones[0] = batch.ones[kBatchChunks];  // the last chunk before
    gatherBatch<Chunks>(bytes + from, batch_size, numeral.open, batch);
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
      visitor.visit(bytes + numeral.start, length, numeral.zeros, numeral.other != 0,
                    valueOf(lastDigits(onesEndingAt(batch, end), length)));
      numeral.open = false;
      if (--most == 0) return from + end;
    }
    const auto pairs = static_cast<std::size_t>(edges_end - edge) / 2;
    const std::size_t count = pairs < most ? pairs : static_cast<std::size_t>(most);
    visitor = batch.any_other != 0
                  ? visitBatch<Chunks, true>(batch, bytes + from, edge, count, visitor)
                  : visitBatch<Chunks, false>(batch, bytes + from, edge, count, visitor);
    edge += 2 * count;
    most -= count;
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
  visitor.visit(bytes + numeral.start, length, numeral.zeros, numeral.other != 0,
                valueOf(lastDigits(onesEndingAt(batch, batch_size), length)));
  return size;
}

// A line is copied 64 bytes a step, in moves as wide as the processor's registers, so that what is
// read stays in registers between its read and its two writes. One step takes every line of up
// to 64 bytes, so that the branch on whether a line needs another, which a real list's random
// lengths would often mispredict, is rarely taken.
#if defined(__AVX__)
typedef char LineMove __attribute__((vector_size(32)));
#else
typedef char LineMove __attribute__((vector_size(16)));
#endif
constexpr std::size_t kLineStep = 64;

// The two bytes written after a line, in the order they are written: a value, which the compiler
// can keep in a register while lines are written, where it would read an array again after each.
typedef std::uint16_t LineEnd;

// Copies kLineStep bytes from `from` to both `to`s.
inline void moveLineStep(const char* from, char* to_1, char* to_2) {
  for (std::size_t move = 0; move < kLineStep; move += sizeof(LineMove)) {
    LineMove bytes;
    __builtin_memcpy(&bytes, from + move, sizeof bytes);
    __builtin_memcpy(to_1 + move, &bytes, sizeof bytes);
    __builtin_memcpy(to_2 + move, &bytes, sizeof bytes);
  }
}

// Copies the line of `length` bytes at `text`, and the two bytes `line_end` after it, to both
// `to`s, kLineStep bytes at a time: it reads and writes up to kLineStep - 1 bytes past the line.
inline void copyLineTwice(const char* text, std::size_t length, LineEnd line_end, char* to_1,
                          char* to_2) {
  moveLineStep(text, to_1, to_2);
  if (length > kLineStep) [[unlikely]] {  // most lines take one step
    std::size_t at = kLineStep;
    do {
      moveLineStep(text + at, to_1 + at, to_2 + at);
      at += kLineStep;
    } while (at < length);
  }
  __builtin_memcpy(to_1 + length, &line_end, 2);
  __builtin_memcpy(to_2 + length, &line_end, 2);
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

// How the figures of lanes of `kBytes` bytes are read out one by one: lane i's as element
// kFirst + kStride * i of the lanes taken as Elements. In four lanes that is the low 16 bits of
// each, which SSE2 takes out of a register in one instruction (a 32-bit lane takes two); in
// eight (AVX2), the 32-bit lanes themselves.
template <std::size_t kBytes>
struct LaneFigures;
template <>
struct LaneFigures<32> {
  typedef std::uint32_t Elements __attribute__((vector_size(32)));
  static constexpr std::size_t kFirst = 0, kStride = 1;
};
template <>
struct LaneFigures<16> {
  typedef std::uint16_t Elements __attribute__((vector_size(16)));
  static constexpr std::size_t kFirst = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 1;
  static constexpr std::size_t kStride = 2;
};

// Copies the lines of the numerals of `lanes`, whose bytes are at `text`, each with `line_end`
// (of `line_end_size` bytes) to the outputs `kept` gives it, moving them on.
template <typename Chunks, typename Lanes>
[[gnu::always_inline]] inline void copyLinesOfLanes(const char* text,
                                                    const NumeralLanes<Lanes>& lanes,
                                                    const KeptLanes<Lanes>& kept, LineEnd line_end,
                                                    std::size_t line_end_size, char*& even,
                                                    char*& divisible_by_8) {
  constexpr std::size_t kLanes = kLaneCount<Lanes>;
  // Each figure read out is below 2^16, as a batch is.
  typedef LaneFigures<sizeof(Lanes)> Figures;
  typedef typename Figures::Elements Elements;
  const Lanes steps = lanes.length + static_cast<std::int32_t>(line_end_size);
  const Elements starts = Elements(lanes.start), lengths = Elements(lanes.length);
  const Elements even_steps = Elements(steps & kept.even);
  const Elements divisible_by_8_steps = Elements(steps & kept.divisible_by_8);
#pragma GCC unroll 16
  for (std::size_t i = Figures::kFirst; i < Figures::kStride * kLanes; i += Figures::kStride) {
    const std::size_t length = lengths[i];
    if (length > kLineStep) __builtin_unreachable();  // lanes hold none longer
    copyLineTwice(text + starts[i], length, line_end, even, divisible_by_8);
    even += even_steps[i];
    divisible_by_8 += divisible_by_8_steps[i];
  }
}

// Notes in `finds` the numeral `here`, which stands out as `standout` says.
inline void noteFind(StretchFinds& finds, Standout standout, const NoteworthyNumeral& here) {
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
}

// Classifies the numerals of a stretch as walkNumerals() visits them, one at a time or in lanes:
// a value, which each batch's visits take and give back.
template <typename Chunks>
class StretchClassifier {
 public:
  // Starts from `tally`, writing lines to `out`; notes in `finds`, which must outlive it.
  StretchClassifier(const StretchToClassify& stretch, const Tally& tally, StretchFinds& finds,
                    const LineOutputs& out)
      : bytes_(stretch.bytes),
        finds_(&finds),
        line_end_size_(stretch.line_end.size()),
        counts_(tally),
        lane_extremes_(laneExtremesOf<Chunks>(tally)),
        even_(out.even),
        divisible_by_8_(out.divisible_by_8) {
    // A line end of one byte is written twice, the second time where the next line begins.
    const char line_end_bytes[2] = {stretch.line_end.front(), stretch.line_end.back()};
    __builtin_memcpy(&line_end_, line_end_bytes, 2);
  }

  void visit(const char* text, std::size_t length, std::size_t zeros, bool other,
             std::int32_t value) {
    copyLineTwice(text, length, line_end_, even_, divisible_by_8_);
    const KeptLine kept =
        countNumeral(counts_, length, zeros, other, value, [&](Standout standout) {
          noteFind(*finds_, standout,
                   {true, counts_.classified, static_cast<std::size_t>(text - bytes_), length});
          lane_extremes_ = laneExtremesOf<Chunks>(counts_);  // an extreme may have moved
        });
    // Kept or not without a branch: the tests are random on real lists.
    even_ += (length + line_end_size_) * kept.even_copies;
    divisible_by_8_ += (length + line_end_size_) * kept.divisible_by_8_copies;
  }

  // Counts the numerals of `lanes` at once and copies their lines, unless one would stand out:
  // then does nothing and returns false, for them to be visited one by one.
  template <typename Lanes>
  bool visitLanes(const char* text, const NumeralLanes<Lanes>& lanes) {
    const KeptLanes<Lanes> kept =
        countNumeralLanes(counts_, lane_counts_, lane_extremes_, lanes.length, lanes.zeros,
                          lanes.value, Chunks::anySet);
    if (!kept.counted) return false;
    copyLinesOfLanes<Chunks>(text, lanes, kept, line_end_, line_end_size_, even_, divisible_by_8_);
    return true;
  }

  // The figures counted so far.
  Tally tally() const {
    Tally counts = counts_;
    if constexpr (kHasLanes<Chunks>) addLaneCounts(lane_counts_, counts);
    return counts;
  }

  LineOutputs outputs() const { return {even_, divisible_by_8_}; }

 private:
  const char* bytes_;
  StretchFinds* finds_;
  LineEnd line_end_;
  std::size_t line_end_size_;
  Tally counts_;
  decltype(laneCountsOf<Chunks>()) lane_counts_{};
  // Those of counts_, or looser, which can only send lanes one by one.
  decltype(laneExtremesOf<Chunks>(Tally{})) lane_extremes_;
  char* even_;
  char* divisible_by_8_;
};

template <typename Chunks>
inline std::size_t classifyStretchWith(const StretchToClassify& stretch, Tally& tally,
                                       StretchFinds& finds, LineOutputs& out) {
  if (stretch.most == 0) return 0;
  StretchClassifier<Chunks> classifier(stretch, tally, finds, out);
  const std::size_t stopped = walkNumerals<Chunks>(stretch.bytes, stretch.size, stretch.ends_list,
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
