/*
 * Checks each scan path that scanPathsOfThisProcessor() offers against a plain byte-by-byte
 * splitter. referenceNumerals() derives the expected records from a block, scanned() runs
 * findNumerals() on a padded copy of it, and expectSame() compares the two lists field by field.
 * The blocks are either random or chosen for how they end; a last test checks the order of the
 * paths.
 */
#include "block_scan.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "binary_numerals.hpp"

namespace {

bool isWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The numerals of `block` as the plain reference functions see them.
std::vector<FoundNumeral> referenceNumerals(const std::string& block) {
  std::vector<FoundNumeral> numerals;
  for (std::size_t at = 0; at < block.size();) {
    if (isWhitespace(block[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < block.size() && !isWhitespace(block[end])) ++end;
    const std::string_view text(block.data() + at, end - at);
    numerals.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at),
                        naDziesietny(text), czyWiecej(text),
                        text.find_first_not_of("01") != std::string_view::npos});
    at = end;
  }
  return numerals;
}

// Scans `block` the way `path` does, with padding of bytes that must not matter after it.
std::vector<FoundNumeral> scanned(ScanPath path, const std::string& block) {
  // The padding is '1' because a scan that took it for content would lengthen a numeral running to
  // the block's end.
  std::string padded = block + std::string(kBlockPadding, '1');
  std::vector<FoundNumeral> found(maxNumeralsIn(block.size()));
  found.resize(findNumerals(path, padded.data(), block.size(), found.data()));
  return found;
}

// Comparing the sizes first keeps the indexing of `expected` in range. A failed ASSERT leaves only
// this helper, so the caller goes on to its next path.
void expectSame(const std::vector<FoundNumeral>& found, const std::vector<FoundNumeral>& expected,
                ScanPath path) {
  ASSERT_EQ(found.size(), expected.size()) << scanPathName(path);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& f = found[i];
    const auto& e = expected[i];
    ASSERT_EQ(f.start, e.start) << scanPathName(path) << " numeral " << i;
    ASSERT_EQ(f.length, e.length) << scanPathName(path) << " numeral " << i;
    ASSERT_EQ(f.value, e.value) << scanPathName(path) << " numeral " << i;
    ASSERT_EQ(f.more_zeros, e.more_zeros) << scanPathName(path) << " numeral " << i;
    ASSERT_EQ(f.other_bytes, e.other_bytes) << scanPathName(path) << " numeral " << i;
  }
}

TEST(FindNumerals, EveryPathOfThisProcessorFindsWhatTheReferenceFinds) {
  // Numerals of every length from 0 to 70 at every offset, so that they start and end on both
  // sides of every 16-, 32- and 64-byte boundary, split by every whitespace byte, holding the
  // bytes around them as well as digits.
  const std::string separators = " \t\n\v\f\r";
  // The explicit length 8 keeps the leading NUL; "x" makes it the nine bytes that `random() % 9`
  // picks from. 0x08 and 0x0e lie just outside '\t' to '\r', 0x1f and 0x21 on either side of the
  // space.
  const std::string neighbours = std::string("\x00\x08\x0e\x1f\x21\x7f\x80\xff", 8) + "x";
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // 0 to 63 leading spaces shift the first numeral to varying places in a 64-byte chunk.
    std::string block(static_cast<std::size_t>(random() % 64), ' ');
    while (block.size() < 700) {
      const std::size_t length = random() % 71;
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned pick = random() % 16;
        block += pick < 6    ? '0'
                 : pick < 12 ? '1'
                 : pick < 14 ? neighbours[random() % 9]
                             : separators[random() % 6];
      }
      block += separators[random() % separators.size()];
    }
    block.resize(block.size() - random() % 3);  // sometimes a numeral runs to the end
    const std::vector<FoundNumeral> expected = referenceNumerals(block);
    for (const ScanPath path : scanPathsOfThisProcessor()) {
      expectSame(scanned(path, block), expected, path);
    }
  }
}

TEST(FindNumerals, HandlesBlocksOfEveryKindOfEnd) {
  // The lengths sit around the 64-byte chunk and the 32 digits that a value keeps. In the last
  // case 34 digits fill bytes 31 to 64, crossing into the second chunk; in the one before, 33 ones
  // and a zero keep 31 ones and the zero, which is -2.
  const std::string cases[] = {
      "",
      " ",
      "1",
      std::string(64, '1'),
      std::string(63, '0') + " ",
      std::string(128, '1'),
      std::string(64, ' ') + std::string(64, '1'),
      std::string(200, '1') + "\n" + std::string(33, '1') + "0",
      std::string(31, ' ') + std::string(34, '1') + " 1",
  };
  for (const auto& block : cases) {
    for (const ScanPath path : scanPathsOfThisProcessor()) {
      expectSame(scanned(path, block), referenceNumerals(block), path);
    }
  }
}

TEST(ScanPaths, StartWithThePlainOne) {
  const auto paths = scanPathsOfThisProcessor();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), ScanPath::kPlain);
  EXPECT_EQ(paths.back(), fastestScanPath());
  for (const ScanPath path : paths) std::cout << "scan path: " << scanPathName(path) << "\n";
}

}  // namespace
