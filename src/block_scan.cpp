#include "block_scan.hpp"

#include "block_scan_kernel.hpp"

#if defined(KLASYFIKATOR_X86_SCANS)
// Each built for its own processor features, in a file of its own.
std::size_t findNumeralsSse2(const char* bytes, std::size_t size, FoundNumeral* found);
std::size_t findNumeralsAvx2(const char* bytes, std::size_t size, FoundNumeral* found);
std::size_t findNumeralsAvx512(const char* bytes, std::size_t size, FoundNumeral* found);
#endif

namespace {

bool isWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

ChunkMasks plainMasks(const char* bytes) {
  ChunkMasks masks{0, 0, 0};
  for (unsigned i = 0; i < 64; ++i) {
    masks.whitespace |= std::uint64_t{isWhitespace(bytes[i])} << i;
    masks.zeros |= std::uint64_t{bytes[i] == '0'} << i;
    masks.ones |= std::uint64_t{bytes[i] == '1'} << i;
  }
  return masks;
}

}  // namespace

std::vector<ScanPath> scanPathsOfThisProcessor() {
  std::vector<ScanPath> paths{ScanPath::kPlain};
#if defined(KLASYFIKATOR_X86_SCANS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) paths.push_back(ScanPath::kSse2);
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
    paths.push_back(ScanPath::kAvx2);
  }
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("popcnt")) {
    paths.push_back(ScanPath::kAvx512);
  }
#endif
  return paths;
}

ScanPath fastestScanPath() {
  static const ScanPath fastest = scanPathsOfThisProcessor().back();
  return fastest;
}

const char* scanPathName(ScanPath path) {
  switch (path) {
    case ScanPath::kSse2:
      return "SSE2";
    case ScanPath::kAvx2:
      return "AVX2";
    case ScanPath::kAvx512:
      return "AVX-512";
    case ScanPath::kPlain:
      break;
  }
  return "plain";
}

std::size_t findNumerals(ScanPath path, const char* bytes, std::size_t size, FoundNumeral* found) {
  switch (path) {
#if defined(KLASYFIKATOR_X86_SCANS)
    case ScanPath::kSse2:
      return findNumeralsSse2(bytes, size, found);
    case ScanPath::kAvx2:
      return findNumeralsAvx2(bytes, size, found);
    case ScanPath::kAvx512:
      return findNumeralsAvx512(bytes, size, found);
#endif
    default:
      return findNumeralsWith([](const char* chunk) { return plainMasks(chunk); }, bytes, size,
                              found);
  }
}
