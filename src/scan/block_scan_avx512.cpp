// The scan of a block with AVX-512, 64 bytes at a time, built with the flags that kScanPathTargets
// gives it.
#include <immintrin.h>

#include "scan/block_scan_kernel.hpp"
#include "scan/compiled_features.hpp"
#include "scan/numeral_lanes_avx2.hpp"

static_assert(targetOf(ScanPath::kAvx512).needs.holds(kCompiledFeatures),
              "built for a feature that the checks before this scan path runs leave out");

namespace {

struct Avx512Chunks : NumeralLanesAvx2 {
  static ChunkMasks masks(const char* bytes) {
    const __m512i v = _mm512_loadu_si512(bytes);
    // Each whitespace byte at the place of its low four bits, as the AVX2 path has it: bytes
    // ' ', 0 ... 0, '\t', '\n', '\v', '\f', '\r', 0, 0, in each sixteen.
    const long long kWhitespaceFirst = 0x20, kWhitespaceSecond = 0x00000d0c0b0a0900;
    const __m512i whitespace_by_low_bits =
        _mm512_set_epi64(kWhitespaceSecond, kWhitespaceFirst, kWhitespaceSecond, kWhitespaceFirst,
                         kWhitespaceSecond, kWhitespaceFirst, kWhitespaceSecond, kWhitespaceFirst);
    const __mmask64 zeros = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('0'));
    const __mmask64 ones = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('1'));
    // The bytes in the opposite order within each eight: the indices of a shuffle of sixteen.
    const long long kFirstEight = 0x0001020304050607, kSecondEight = 0x08090a0b0c0d0e0f;
    const __m512i reversed = _mm512_shuffle_epi8(
        v, _mm512_set_epi64(kSecondEight, kFirstEight, kSecondEight, kFirstEight, kSecondEight,
                            kFirstEight, kSecondEight, kFirstEight));
    return {_mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(whitespace_by_low_bits, v), v), zeros | ones,
            __builtin_bswap64(_mm512_cmpeq_epi8_mask(reversed, _mm512_set1_epi8('1')))};
  }

  // The offsets of the set bits packed together in one move, then widened to 16 bits in two.
  static std::size_t writeOffsets(std::uint64_t bits, unsigned base, std::uint16_t* offsets) {
    alignas(64) static constexpr unsigned char kOffsets[64] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
        44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    static_assert(kOffsetsWritten == 64);
    const __m512i packed = _mm512_maskz_compress_epi8(bits, _mm512_load_si512(kOffsets));
    const __m512i added = _mm512_set1_epi16(static_cast<short>(base));
    _mm512_storeu_si512(
        offsets, _mm512_add_epi16(
                     _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xf, packed, 0)), added));
    _mm512_storeu_si512(
        offsets + 32,
        _mm512_add_epi16(_mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xf, packed, 1)),
                         added));
    return bitCount(bits);
  }
};

}  // namespace

ScanFunctions avx512ScanFunctions() { return scanFunctionsWith<Avx512Chunks>(); }
