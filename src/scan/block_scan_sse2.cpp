// The scan of a block with SSE2, 16 bytes at a time, built with the flags that kScanPathTargets
// gives it.
#include <emmintrin.h>

#include "scan/block_scan_kernel.hpp"
#include "scan/compiled_features.hpp"
#include "scan/numeral_lanes_generic.hpp"

static_assert(targetOf(ScanPath::kSse2).needs.holds(kCompiledFeatures),
              "built for a feature that the checks before this scan path runs leave out");

namespace {

// A movemask sets only the low 16 bits of its int: widened as unsigned, with nothing to clear.
std::uint64_t maskOf(__m128i a, __m128i b, __m128i c, __m128i d) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
         static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(d))) << 48;
}

// Counts the set bits of each 64-bit half of two vectors with the sums of its eight bytes' counts
// in one instruction (a sum of absolute differences from zero).
struct BitCountsSse2 {
  static GenericLanes of(GenericHalves first, GenericHalves second) {
    const auto sums = [](GenericHalves bits) {
      return GenericHalves(_mm_sad_epu8(__m128i(bitCountsOfEights(bits)), _mm_setzero_si128()));
    };
    return lowHalves(sums(first), sums(second));
  }
};

#if defined(__x86_64__)
// Writes the offsets of a chunk's set bits as OffsetsEightAtATime does, with an instruction each
// to find a bit (a bit scan), clear it (a bit test and reset, whose carry, set just when there was
// a bit, counts it) and put it in a register of eight, whose base is added at once.
struct OffsetsByBitTests {
  static std::size_t writeOffsets(std::uint64_t bits, unsigned base, std::uint16_t* offsets) {
    typedef std::uint16_t Eight __attribute__((vector_size(16)));
    const Eight bases = Eight{} + static_cast<std::uint16_t>(base);
    std::uint64_t count = 0;
    for (unsigned written = 0; written < kOffsetsWritten; written += 8) {
      // The first moved in whole, which clears the rest of the register, as one put into a lane
      // of it would leave them to clear before.
      Eight eight = Eight(_mm_cvtsi32_si128(static_cast<int>(takeLowest(bits, count))));
#pragma GCC unroll 7
      for (unsigned i = 1; i < 8; ++i) {
        eight[i] = static_cast<std::uint16_t>(takeLowest(bits, count));
      }
      eight += bases;
      __builtin_memcpy(offsets + written, &eight, sizeof eight);
      if (bits == 0) break;
    }
    return count;
  }

  // Returns the index of the lowest set bit of `bits` and clears it, adding 1 to `count`; for 0
  // bits returns any index and adds nothing, as the test of any bit of 0 clears the carry.
  static unsigned takeLowest(std::uint64_t& bits, std::uint64_t& count) {
    std::uint64_t lowest;
    asm("bsf %[bits], %[lowest]\n\t"
        "btr %[lowest], %[bits]\n\t"
        "adc $0, %[count]"
        : [lowest] "=&r"(lowest), [bits] "+r"(bits), [count] "+r"(count)
        :
        : "cc");
    return static_cast<unsigned>(lowest);
  }
};
#else
// 32-bit code has no bit scan of 64 bits.
typedef OffsetsEightAtATime OffsetsByBitTests;
#endif

struct Sse2Chunks : OffsetsByBitTests, NumeralLanesGeneric<BitCountsSse2> {
  static ChunkMasks masks(const char* bytes) {
    __m128i whitespace[4], digits[4], ones_turned[4];
    for (int i = 0; i < 4; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
      // '\t' to '\r' (9 to 13) moved to 0x80 to 0x84: as signed bytes -128 to -124, the only
      // ones then below -123.
      const __m128i control =
          _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - 9)), _mm_set1_epi8(-123));
      whitespace[i] = _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
      const __m128i ones = _mm_cmpeq_epi8(v, _mm_set1_epi8('1'));
      digits[i] = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('0')), ones);
      ones_turned[i] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ones, 0x1b), 0x1b);
    }
    return {maskOf(whitespace[0], whitespace[1], whitespace[2], whitespace[3]),
            maskOf(digits[0], digits[1], digits[2], digits[3]),
            reversedFromTurnedWords(
                maskOf(ones_turned[0], ones_turned[1], ones_turned[2], ones_turned[3]))};
  }

  // SSE2 can't reorder bytes, only 16-bit words: the '1' mask is reversed by taking it with the
  // four words of each 8 bytes in the opposite order, which leaves the two bits of each word to
  // swap and then the mask's bytes, here: two shuffles a 16 bytes and a few operations a chunk.
  static std::uint64_t reversedFromTurnedWords(std::uint64_t bits) {
    bits = ((bits >> 1) & 0x5555555555555555) | ((bits & 0x5555555555555555) << 1);
    return __builtin_bswap64(bits);
  }
};

}  // namespace

ScanFunctions sse2ScanFunctions() { return scanFunctionsWith<Sse2Chunks>(); }
