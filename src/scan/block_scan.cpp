#include "scan/block_scan.hpp"

#include "scan/block_scan_kernel.hpp"
#include "scan/compiled_features.hpp"
#include "scan/numeral_lanes_generic.hpp"

// The scan byte by byte, in a file of its own.
ScanFunctions referenceScanFunctions();

#if defined(KLASYFIKATOR_X86_SCANS)
// Each built for its own processor features, in a file of its own (kScanPathTargets); to be
// called only once the processor is known to have what its scan path needs.
ScanFunctions sse2ScanFunctions();
ScanFunctions avx2ScanFunctions();
ScanFunctions avx512ScanFunctions();
#endif

namespace {

// The masks of 64 bytes word-at-a-time (SWAR) in portable C++, eight bytes to a word. Each test
// of a word gives the high bit of each byte where the byte passes. A plane of the chunk takes the
// eight words' high bits in turn, shifted down one place before each, so that it ends holding byte
// 8i + j in bit 8j + i; one transposition of its 8 x 8 bits then puts them in the text's order (or,
// for the '1' mask, in the opposite order): two instructions a word and plane.
struct PlainChunks : OffsetsEightAtATime, NumeralLanesGeneric<> {
  static constexpr std::uint64_t kEach = 0x0101010101010101;  // one in every byte
  static constexpr std::uint64_t kHigh = kEach * 0x80;
  static constexpr std::uint64_t kLow = kEach * 0x7f;

  // The high bits of the bytes of a word that are '0' or '1', and that are '1'.
  struct DigitTests {
    std::uint64_t digits;
    std::uint64_t ones;
  };

  // The tests of `word`, whose bytes are all below 128 when `kAscii`. Sums of the low seven bits
  // of bytes carry into no other byte, and a byte from 128 up passes no test.
  template <bool kAscii>
  static std::uint64_t whitespaceOf(std::uint64_t word) {  // ' ', or '\t' to '\r'
    const std::uint64_t low = kAscii ? word : word & kLow;
    const std::uint64_t from_tab = low + kEach * (0x80 - '\t');     // high bit: low >= '\t'
    const std::uint64_t past_cr = low + kEach * (0x80 - '\r' - 1);  // high bit: low > '\r'
    const std::uint64_t space = ~((low ^ kEach * ' ') + kLow);      // high bit: low == ' '
    return ((from_tab & ~past_cr) | space) & (kAscii ? kHigh : ~word & kHigh);
  }
  template <bool kAscii>
  static DigitTests digitTestsOf(std::uint64_t word) {
    const std::uint64_t low = kAscii ? word : word & kLow;
    // '0' and '1' become 0 and 1, the only bytes then below 2; a digit's bit 0 tells which.
    const std::uint64_t digit =
        ~((low ^ kEach * '0') + kEach * (0x80 - 2)) & (kAscii ? kHigh : ~word & kHigh);
    return {digit, digit & (word << 7)};
  }

  // The word of the 8 bytes at `bytes`, byte 0 lowest whatever the processor's byte order.
  static std::uint64_t wordAt(const char* bytes) {
    unsigned char in_order[8];
    __builtin_memcpy(in_order, bytes, 8);
    std::uint64_t word = 0;
    for (unsigned b = 0; b < 8; ++b) word |= std::uint64_t{in_order[b]} << (8 * b);
    return word;
  }

  // Bit 8i + j of `bits` moved to bit 8j + i, three swaps of blocks of bits.
  static std::uint64_t transposed(std::uint64_t bits) {
    std::uint64_t swapped = (bits ^ (bits >> 7)) & 0x00aa00aa00aa00aa;
    bits ^= swapped ^ (swapped << 7);
    swapped = (bits ^ (bits >> 14)) & 0x0000cccc0000cccc;
    bits ^= swapped ^ (swapped << 14);
    swapped = (bits ^ (bits >> 28)) & 0x00000000f0f0f0f0;
    return bits ^ swapped ^ (swapped << 28);
  }

  // Bit 8i + j of `bits` moved to bit 63 - (8j + i): transposed() and the bits' order turned.
  static std::uint64_t transposedReversed(std::uint64_t bits) {
    std::uint64_t swapped = bits ^ (bits << 36);
    bits ^= (swapped ^ (bits >> 36)) & 0xf0f0f0f00f0f0f0f;
    swapped = (bits ^ (bits << 18)) & 0xcccc0000cccc0000;
    bits ^= swapped ^ (swapped >> 18);
    swapped = (bits ^ (bits << 9)) & 0xaa00aa00aa00aa00;
    return bits ^ swapped ^ (swapped >> 9);
  }

  // Most chunks hold only ASCII, whose tests take fewer operations: a chunk holding another byte
  // is tested again.
  static ChunkMasks masks(const char* bytes) {
    std::uint64_t high = 0;
    const ChunkMasks masks = masksOf<true>(bytes, high);
    if ((high & kHigh) == 0) [[likely]]
      return masks;
    return masksOf<false>(bytes, high);
  }

  // The masks of the chunk at `bytes`, all below 128 when `kAscii`; ors each word into `high`.
  // The whitespace and the digits are tested in two rounds over the words, each unrolled, so
  // that what a round keeps fits in the registers.
  template <bool kAscii>
  static ChunkMasks masksOf(const char* bytes, std::uint64_t& high) {
    std::uint64_t whitespace = 0, digits = 0, ones = 0;  // in the end byte 8i + j in bit 8j + i
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
      const std::uint64_t word = wordAt(bytes + 8 * i);
      high |= word;
      whitespace = (whitespace >> 1) | whitespaceOf<kAscii>(word);
    }
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
      const DigitTests tests = digitTestsOf<kAscii>(wordAt(bytes + 8 * i));
      digits = (digits >> 1) | tests.digits;
      ones = (ones >> 1) | tests.ones;
    }
    const std::uint64_t whitespace_mask = transposed(whitespace);
    // Most chunks hold only whitespace and digits: then the digits are the rest.
    const bool any_other = ~(whitespace | digits) != 0;
    return {whitespace_mask, any_other ? transposed(digits) : ~whitespace_mask,
            transposedReversed(ones)};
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
    case ScanPath::kReference: {
      static const ScanFunctions reference = referenceScanFunctions();
      return reference;
    }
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

BlockScan::BlockScan(ScanPath path) : functions_(&functionsOf(path)) {}

std::size_t BlockScan::leadingTextLength(const char* bytes, std::size_t size) const {
  return functions_->leading_text(bytes, size);
}

std::uint64_t BlockScan::countLineFeeds(const char* bytes, std::size_t size) const {
  return functions_->line_feeds(bytes, size);
}

std::size_t BlockScan::classifyStretch(const StretchToClassify& stretch, Tally& tally,
                                       StretchFinds& finds, LineOutputs& out) const {
  return functions_->classify_stretch(stretch, tally, finds, out);
}
