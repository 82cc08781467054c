// The figures of four numerals of a batch at once, in the compiler's generic vectors of 16 bytes
// rather than any processor's own instructions: for the scan paths without AVX2 (plain and
// SSE2), whose Chunks derive from NumeralLanesGeneric to take them.
#pragma once

#include "scan/block_scan_kernel.hpp"

namespace {

#if defined(__SSE2__)
struct NumeralLanesGeneric {
  typedef std::int32_t Lanes __attribute__((vector_size(16)));

  // Whether any lane of `mask` (each all ones or all zeros) is set.
  static bool anySet(Lanes mask) {
    const Halves halves = Halves(mask);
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
    const Halves first = {digits[0], digits[1]}, second = {digits[2], digits[3]};
    return {start, length, length - bitCounts(first, second), lowHalves(first, second)};
  }

 private:
  typedef std::uint64_t Halves __attribute__((vector_size(16)));

  // The counts of the set bits of the 64-bit lanes of `first`, then of `second`, as four 32-bit
  // lanes: as bitCount() counts without the instruction, up to the counts of each eight bits,
  // which are summed in each half and then in each lane.
  static Lanes bitCounts(Halves first, Halves second) {
    Halves eights[2] = {first, second};
    for (Halves& bits : eights) {
      bits -= (bits >> 1) & 0x5555555555555555;
      bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
      bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0f;
      bits += bits >> 32;  // up to 16 in each byte of the low half
    }
    Lanes counts = lowHalves(eights[0], eights[1]);
    counts += counts >> 16;
    counts += counts >> 8;
    return counts & 0xff;
  }

  // The low 32 bits of the 64-bit lanes of `first`, then of `second`, as four 32-bit lanes.
  static Lanes lowHalves(Halves first, Halves second) {
    return __builtin_shufflevector(Lanes(first), Lanes(second), 0, 2, 4, 6);
  }
};
#else
// Without vector registers the compiler would spell each lane out: numerals one at a time.
struct NumeralLanesGeneric {};
#endif

}  // namespace
