// The scan of a block with AVX2, 32 bytes at a time, built with the flags that kScanPathTargets
// gives it.
#include <immintrin.h>

#include "scan/block_scan_kernel.hpp"
#include "scan/compiled_features.hpp"
#include "scan/numeral_lanes_avx2.hpp"

static_assert(targetOf(ScanPath::kAvx2).needs.holds(kCompiledFeatures),
              "built for a feature that the checks before this scan path runs leave out");

namespace {

std::uint64_t maskOf(__m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// The bytes of `v` in the opposite order within each eight.
__m256i reversedInEights(__m256i v) {
  const __m256i kReversed = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  return _mm256_shuffle_epi8(v, kReversed);
}

struct Avx2Chunks : OffsetsEightAtATime, NumeralLanesAvx2 {
  static ChunkMasks masks(const char* bytes) {
    // Each whitespace byte at the place of its low four bits, which differ (' ' at 0, '\t' to
    // '\r' at 9 to 13), and 0 elsewhere: a shuffle by a byte gives the byte back just where it is
    // whitespace, as a byte from 0x80 up shuffles to 0.
    const __m256i kWhitespaceByLowBits =
        _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0,  //
                         ' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
    __m256i whitespace[2], zeros[2], digits[2], ones[2];
    for (int i = 0; i < 2; ++i) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * i));
      whitespace[i] = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(kWhitespaceByLowBits, v), v);
      zeros[i] = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('0'));
      ones[i] = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('1'));
      digits[i] = _mm256_or_si256(zeros[i], ones[i]);
    }
    return {maskOf(whitespace[0], whitespace[1]), maskOf(digits[0], digits[1]),
            __builtin_bswap64(maskOf(reversedInEights(ones[0]), reversedInEights(ones[1])))};
  }
};

}  // namespace

ScanFunctions avx2ScanFunctions() { return scanFunctionsWith<Avx2Chunks>(); }
