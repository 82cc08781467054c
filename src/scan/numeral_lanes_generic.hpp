// The figures of four numerals of a batch at once, in the compiler's generic vectors of 16 bytes
// rather than any processor's own instructions, but for the sums of bytes, which a path may do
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

// Sums the eight bytes of each 64-bit lane of two vectors, each byte up to 8, by shifts and
// additions.
struct ByteSumsByShifts {
  // The sums of `first`'s halves, then of `second`'s, as four 32-bit lanes.
  static GenericLanes of(GenericHalves first, GenericHalves second) {
    first += first >> 32;  // up to 16 in each byte of the low half
    second += second >> 32;
    GenericLanes sums = lowHalves(first, second);
    sums += sums >> 16;
    sums += sums >> 8;
    return sums & 0xff;
  }
};

// Numeral lanes for a scan path whose ByteSums sums the bytes of each half of two vectors, as
// ByteSumsByShifts does.
template <typename ByteSums = ByteSumsByShifts>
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
      const std::size_t end = edge[2 * i + 1];
      digits[i] = lastDigitsOfShort(onesEndingAt(batch, end), end - edge[2 * i]);
    }
    const GenericHalves first = {digits[0], digits[1]}, second = {digits[2], digits[3]};
    return {start, length,
            length - ByteSums::of(bitCountsOfEights(first), bitCountsOfEights(second)),
            lowHalves(first, second)};  // valueOf()
  }

 private:
  // The count of the set bits of each eight bits of `bits`, as bitCount() counts without the
  // instruction.
  static GenericHalves bitCountsOfEights(GenericHalves bits) {
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    return (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0f;
  }
};
#else
// Without vector registers the compiler would spell each lane out: numerals one at a time.
template <typename ByteSums = void>
struct NumeralLanesGeneric {};
#endif

}  // namespace
