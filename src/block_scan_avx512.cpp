// The scan of a block with AVX-512, 64 bytes at a time (built with -mavx512f -mavx512bw
// -mpopcnt -mlzcnt -mbmi).
#include <immintrin.h>

#include "block_scan_kernel.hpp"

namespace {

ChunkMasks avx512Masks(const char* bytes) {
  const __m512i v = _mm512_loadu_si512(bytes);
  const __mmask64 control =
      _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('\t')), _mm512_set1_epi8(5));
  return {control | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' ')),
          _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('0')),
          _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('1'))};
}

}  // namespace

ScanFunctions avx512ScanFunctions() { return scanFunctionsWith<avx512Masks>(); }
