#include "scan/block_scan.hpp"

#include "scan/block_scan_kernel.hpp"
#include "scan/compiled_features.hpp"

#if defined(KLASYFIKATOR_X86_SCANS)
// Each built for its own processor features, in a file of its own (kScanPathTargets); to be
// called only once the processor is known to have what its scan path needs.
ScanFunctions sse2ScanFunctions();
ScanFunctions avx2ScanFunctions();
ScanFunctions avx512ScanFunctions();
#endif

namespace {

// The two ways of telling whitespace agree on every byte.
constexpr bool whitespaceAgrees() {
  for (int c = -128; c < 128; ++c) {
    if (isWhitespace(static_cast<char>(c)) !=
        (kWhitespace.find(static_cast<char>(c)) != std::string_view::npos)) {
      return false;
    }
  }
  return true;
}
static_assert(whitespaceAgrees());

struct PlainChunks : OffsetsEightAtATime {
  static ChunkMasks masks(const char* bytes) {
    ChunkMasks masks{0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
      masks.whitespace |= std::uint64_t{isWhitespace(bytes[i])} << i;
      masks.zeros |= std::uint64_t{bytes[i] == '0'} << i;
      masks.ones |= std::uint64_t{bytes[i] == '1'} << i;
    }
    return masks;
  }
};

}  // namespace

namespace {

// The plain scan path is built as the rest of the program is: for what every processor of the
// target has, so that the 32-bit program runs on processors without SSE2.
#if defined(__x86_64__)
constexpr FeatureSet kEveryProcessorHas = scan_path_needs::kSse2;
#else
constexpr FeatureSet kEveryProcessorHas{};
#endif
static_assert(kEveryProcessorHas.holds(kCompiledFeatures),
              "the program is built for processor features that not every processor has");

// Returns the functions of `path`, made the first time they are asked for, so that no code of a
// path runs before the path is chosen.
const ScanFunctions& functionsOf(ScanPath path) {
  switch (path) {
#if defined(KLASYFIKATOR_X86_SCANS)
    case ScanPath::kSse2: {
      static const ScanFunctions sse2 = sse2ScanFunctions();
      return sse2;
    }
    case ScanPath::kAvx2: {
      static const ScanFunctions avx2 = avx2ScanFunctions();
      return avx2;
    }
    case ScanPath::kAvx512: {
      static const ScanFunctions avx512 = avx512ScanFunctions();
      return avx512;
    }
#endif
    default:
      break;
  }
  static const ScanFunctions plain = scanFunctionsWith<PlainChunks>();
  return plain;
}

}  // namespace

std::size_t leadingTextLength(ScanPath path, const char* bytes, std::size_t size) {
  return functionsOf(path).leading_text(bytes, size);
}

std::size_t classifyStretch(ScanPath path, const StretchToClassify& stretch, Tally& tally,
                            StretchFinds& finds, LineOutputs& out) {
  return functionsOf(path).classify_stretch(stretch, tally, finds, out);
}
