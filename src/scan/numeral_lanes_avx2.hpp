// The figures of eight numerals of a batch at once, with AVX2: for the scan paths built for it
// (AVX2 and AVX-512) in 64-bit programs, whose Chunks derive from NumeralLanesAvx2 to take them.
#pragma once

#include <immintrin.h>

#include "scan/block_scan_kernel.hpp"

namespace {

#if defined(__x86_64__)
struct NumeralLanesAvx2 {
  typedef std::int32_t Lanes __attribute__((vector_size(32)));

  // Whether any lane of `mask` (each all ones or all zeros) is set.
  static bool anySet(Lanes mask) { return !_mm256_testz_si256(__m256i(mask), __m256i(mask)); }

  // The figures of the eight numerals whose edges come from `edge` on (see NumeralLanes), as the
  // numeral by numeral walk works them out, each of the four 64-bit lanes of a half taking one
  // numeral's last 64 bytes.
  static NumeralLanes<Lanes> numeralLanes(const Batch& batch, const std::uint16_t* edge) {
    const __m256i edges = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(edge));
    const __m256i start = _mm256_and_si256(edges, _mm256_set1_epi32(0xffff));
    const __m256i end = _mm256_srli_epi32(edges, 16);
    const __m256i length = _mm256_sub_epi32(end, start);
    const __m256i chunk = _mm256_srli_epi32(end, 6);
    const __m256i shift = _mm256_and_si256(end, _mm256_set1_epi32(63));
    const auto* ones = reinterpret_cast<const long long*>(batch.ones);
    __m256i ones_counted[2], digits[2];
    for (int half = 0; half < 2; ++half) {
      const __m128i at =
          half == 0 ? _mm256_castsi256_si128(chunk) : _mm256_extracti128_si256(chunk, 1);
      const __m256i bits = _mm256_cvtepu32_epi64(half == 0 ? _mm256_castsi256_si128(shift)
                                                           : _mm256_extracti128_si256(shift, 1));
      const __m256i lengths = _mm256_cvtepu32_epi64(
          half == 0 ? _mm256_castsi256_si128(length) : _mm256_extracti128_si256(length, 1));
      // onesEndingAt(): a shift of 64 gives 0, so a numeral ending at a chunk's start takes the
      // chunk before whole.
      const __m256i last_64 =
          _mm256_or_si256(_mm256_sllv_epi64(_mm256_i32gather_epi64(ones, at, 8), bits),
                          _mm256_srlv_epi64(_mm256_i32gather_epi64(ones + 1, at, 8),
                                            _mm256_sub_epi64(_mm256_set1_epi64x(64), bits)));
      // lastDigits(): a shift by 64 or more gives 0, so longer ones keep all 64 bits.
      digits[half] =
          _mm256_andnot_si256(_mm256_sllv_epi64(_mm256_set1_epi64x(-1), lengths), last_64);
      ones_counted[half] = bitCounts(digits[half]);
    }
    return {Lanes(start), Lanes(length),
            Lanes(_mm256_sub_epi32(length, lowHalves(ones_counted[0], ones_counted[1]))),
            Lanes(lowHalves(digits[0], digits[1]))};  // valueOf()
  }

 private:
  // The count of the set bits of each 64-bit lane, four bits at a time by a shuffle.
  static __m256i bitCounts(__m256i bits) {
    const __m256i kCounts = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                             0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i kLowFour = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_shuffle_epi8(kCounts, _mm256_and_si256(bits, kLowFour));
    const __m256i high =
        _mm256_shuffle_epi8(kCounts, _mm256_and_si256(_mm256_srli_epi16(bits, 4), kLowFour));
    return _mm256_sad_epu8(_mm256_add_epi8(low, high), _mm256_setzero_si256());
  }

  // The low 32 bits of the 64-bit lanes of `first`, then of `second`, as eight 32-bit lanes.
  static __m256i lowHalves(__m256i first, __m256i second) {
    const __m256i interleaved = _mm256_blend_epi32(first, _mm256_slli_epi64(second, 32), 0xaa);
    return _mm256_permutevar8x32_epi32(interleaved, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  }
};
#else
// 32-bit programs take numerals one at a time: under qemu-i386 7.2, the only way they run here and
// in CI, the gathers above fault, though every index lies within the batch (checked).
struct NumeralLanesAvx2 {};
#endif

}  // namespace
