/*
 * Chooses at run time which build of the scan does the work. A caller takes a path from
 * scanPathsOfThisProcessor() or fastestScanPath() and passes it to a scan function, which looks up
 * that path's table of functions and forwards the call. The path isn't checked against the
 * processor on the way, so it must be one of those listed.
 */
#include "block_scan.hpp"

#include "block_scan_kernel.hpp"

#if defined(KLASYFIKATOR_X86_SCANS)
// Each built for its own processor features, in a file of its own.
ScanFunctions sse2ScanFunctions();
ScanFunctions avx2ScanFunctions();
ScanFunctions avx512ScanFunctions();
#endif

namespace {

// The range '\t' to '\r' takes in line feed, vertical tab and form feed too, so this matches
// kWhitespace whatever the locale.
bool isWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct PlainChunks : OffsetsEightAtATime {
  static ChunkMasks masks(const char* bytes) {
    // Bit i stands for byte i: a chunk starting "10 1" sets bits 0 and 3 of ones, bit 1 of zeros
    // and bit 2 of whitespace. A byte in none of the masks is an other byte.
    ChunkMasks masks{0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
      // Widened before the shift, as i reaches 63.
      masks.whitespace |= std::uint64_t{isWhitespace(bytes[i])} << i;
      masks.zeros |= std::uint64_t{bytes[i] == '0'} << i;
      masks.ones |= std::uint64_t{bytes[i] == '1'} << i;
    }
    return masks;
  }
};

}  // namespace

std::vector<ScanPath> scanPathsOfThisProcessor() {
  // Plain comes first and needs no processor feature, so the list is never empty;
  // fastestScanPath() relies on that and on the fastest coming last.
  std::vector<ScanPath> paths{ScanPath::kPlain};
#if defined(KLASYFIKATOR_X86_SCANS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) paths.push_back(ScanPath::kSse2);
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
    paths.push_back(ScanPath::kAvx2);
  }
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2") &&
      __builtin_cpu_supports("popcnt")) {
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

namespace {

// Returns the functions of `path`.
const ScanFunctions& functionsOf(ScanPath path) {
#if defined(KLASYFIKATOR_X86_SCANS)
  static const ScanFunctions sse2 = sse2ScanFunctions();
  static const ScanFunctions avx2 = avx2ScanFunctions();
  static const ScanFunctions avx512 = avx512ScanFunctions();
  switch (path) {
    case ScanPath::kSse2:
      return sse2;
    case ScanPath::kAvx2:
      return avx2;
    case ScanPath::kAvx512:
      return avx512;
    case ScanPath::kPlain:
      break;
  }
#endif
  // Serves kPlain, and every path where the x86 scans aren't built in.
  static const ScanFunctions plain = scanFunctionsWith<PlainChunks>();
  return plain;
}

}  // namespace

std::size_t findNumerals(ScanPath path, const char* bytes, std::size_t size, FoundNumeral* found) {
  return functionsOf(path).find_numerals(bytes, size, found);
}

std::size_t leadingText(ScanPath path, const char* bytes, std::size_t size) {
  return functionsOf(path).leading_text(bytes, size);
}

std::size_t classifyStretch(ScanPath path, const char* bytes, std::size_t size, std::uint64_t most,
                            Tally& tally, StretchFinds& finds, LineOutputs& out) {
  return functionsOf(path).classify_stretch(bytes, size, most, tally, finds, out);
}
