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

// The masks of 64 bytes eight at a time, word-at-a-time (SWAR) in portable C++: each test gives
// a word whose bytes have their high bit set where the byte passes, and a multiplication gathers
// the eight high bits into eight bits of the mask, byte 0 in bit 0.
struct PlainChunks : OffsetsEightAtATime {
  static constexpr std::uint64_t kEach = 0x0101010101010101;  // one in every byte
  static constexpr std::uint64_t kHigh = 0x8080808080808080;
  static constexpr std::uint64_t kLow = 0x7f7f7f7f7f7f7f7f;

  // High bits where the byte of `word` is 0: without carries from byte to byte, so exact.
  static std::uint64_t zeroBytes(std::uint64_t word) {
    return ~(((word & kLow) + kLow) | word) & kHigh;
  }

  // High bits where the byte of `word` is whitespace: ' ', or '\t' to '\r' (ASCII, so below 128).
  static std::uint64_t whitespace(std::uint64_t word) {
    const std::uint64_t low = word & kLow;
    const std::uint64_t from_tab = low + kEach * (0x80 - '\t');     // high bit: low >= '\t'
    const std::uint64_t past_cr = low + kEach * (0x80 - '\r' - 1);  // high bit: low > '\r'
    return ((from_tab & ~past_cr & ~word) & kHigh) | zeroBytes(word ^ (kEach * ' '));
  }

  // The high bits of `bits`, byte i's in bit i.
  static unsigned gathered(std::uint64_t bits) {
    return static_cast<unsigned>(((bits >> 7) * 0x0102040810204080) >> 56);
  }

  static ChunkMasks masks(const char* bytes) {
    std::uint64_t whitespace_mask = 0, zero_mask = 0, digit_mask = 0;
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
      unsigned char in_order[8];
      __builtin_memcpy(in_order, bytes + 8 * i, 8);
      std::uint64_t word = 0;  // byte 0 lowest, whatever the processor's byte order
      for (unsigned b = 0; b < 8; ++b) word |= std::uint64_t{in_order[b]} << (8 * b);
      // '0' and '1' become 0 and 1, the only bytes then below 2; a digit's bit 0 tells which.
      const std::uint64_t from_zero = word ^ (kEach * '0');
      const std::uint64_t digit = zeroBytes(from_zero & ~kEach);
      whitespace_mask |= std::uint64_t{gathered(whitespace(word))} << (8 * i);
      zero_mask |= std::uint64_t{gathered(digit & ~(from_zero << 7))} << (8 * i);
      digit_mask |= std::uint64_t{gathered(digit)} << (8 * i);
    }
    return {whitespace_mask, zero_mask, digit_mask, bitsReversed(digit_mask & ~zero_mask)};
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

std::uint64_t countLineFeeds(ScanPath path, const char* bytes, std::size_t size) {
  return functionsOf(path).line_feeds(bytes, size);
}

std::size_t classifyStretch(ScanPath path, const StretchToClassify& stretch, Tally& tally,
                            StretchFinds& finds, LineOutputs& out) {
  return functionsOf(path).classify_stretch(stretch, tally, finds, out);
}
