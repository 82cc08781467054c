// The figures of four numerals of a batch at once, in the compiler's generic vectors of 16 bytes
// rather than any processor's own instructions, but for the counts of bits, which a path may do
// its own way: for the scan paths without AVX2 (plain and SSE2), whose Chunks derive from
// NumeralLanesGeneric to take them.
#pragma once

#include "scan/block_scan_kernel.hpp"

namespace {

#if defined(__SSE2__)
// Four lanes of 32-bit integers, and the same 16 bytes as two 64-bit halves.
typedef std::int32_t GenericLanes __attribute__((vector_size(16)));
typedef std::uint64_t GenericHalves __attribute__((vector_size(16)));

// The low 32 bits of the 64-bit lanes of `first`, then of `second`, as four 32-bit lanes.
inline GenericLanes lowHalves(GenericHalves first, GenericHalves second) {
  return __builtin_shufflevector(GenericLanes(first), GenericLanes(second), 0, 2, 4, 6);
}

// Counts the set bits of each half of two vectors by shifts and additions: each half's counts of
// four bits folded into its low 32 bits, where the four lanes then take the rest together.
struct BitCountsByShifts {
  // The counts of `first`'s halves, then of `second`'s, as four 32-bit lanes.
  static GenericLanes of(GenericHalves first, GenericHalves second) {
    first = bitCountsOfFours(first);
    second = bitCountsOfFours(second);
    GenericLanes counts = lowHalves(first + (first >> 32), second + (second >> 32));  // to 8
    counts = (counts & 0x0f0f0f0f) + ((counts >> 4) & 0x0f0f0f0f);  // up to 16 in each byte
    counts += counts >> 16;
    counts += counts >> 8;
    return counts & 0xff;
  }
};

// Numeral lanes for a scan path whose BitCounts counts the set bits of each half of two vectors,
// as BitCountsByShifts does.
template <typename BitCounts = BitCountsByShifts>
struct NumeralLanesGeneric {
  typedef GenericLanes Lanes;

  // Whether any lane of `mask` (each all ones or all zeros) is set.
  static bool anySet(Lanes mask) {
    const GenericHalves halves = GenericHalves(mask);
    return (halves[0] | halves[1]) != 0;
  }

  // The figures of the four numerals whose edges come from `edge` on (see NumeralLanes), as the
  // numeral by numeral walk works them out: each numeral's last digits cut one at a time, their
  // '1's counted four at a time.
  static NumeralLanes<Lanes> numeralLanes(const Batch& batch, const std::uint16_t* edge) {
    typedef std::uint32_t Edges __attribute__((vector_size(16)));
    Edges edges;  // start | end << 16 in each lane
    __builtin_memcpy(&edges, edge, sizeof edges);
    const Lanes start = Lanes(edges & 0xffff);
    const Lanes length = Lanes(edges >> 16) - start;
    std::uint64_t digits[4];
    for (int i = 0; i < 4; ++i) {
      digits[i] = lastDigitsOfShort(batch, edge[2 * i], edge[2 * i + 1] - edge[2 * i]);
    }
    const GenericHalves first = {digits[0], digits[1]}, second = {digits[2], digits[3]};
    return {start, length, length - BitCounts::of(first, second),
            lowHalves(first, second)};  // valueOf()
  }
};
#else
// Without vector registers the compiler would spell each lane out: numerals one at a time.
template <typename BitCounts = void>
struct NumeralLanesGeneric {};
#endif

}  // namespace
