#include "scan/block_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "numerals/binary_numerals.hpp"

// How a failed comparison shows the scan's structures: found by argument-dependent lookup, so
// beside them in the global namespace.
std::ostream& operator<<(std::ostream& out, const NoteworthyNumeral& n) {
  if (!n.found) return out << "none";
  return out << "{position " << n.position << ", start " << n.start << ", length " << n.length
             << "}";
}

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  return out << "{classified " << t.classified << ", even " << t.even << ", by 8 "
             << t.divisible_by_8 << ", more zeros " << t.more_zeros << ", other bytes "
             << t.holding_other_bytes << ", longer than 32 " << t.longer_than_32 << ", smallest "
             << t.smallest << ", largest " << t.largest << "}";
}

std::ostream& operator<<(std::ostream& out, const StretchFinds& f) {
  return out << "{smallest " << f.smallest << ", largest " << f.largest
             << ", first holding other bytes " << f.holding_other_bytes[0] << " of "
             << f.holding_other_count << "}";
}

namespace {

bool isWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A numeral of a block as the plain reference functions see it.
struct ReferenceNumeral {
  std::size_t start;
  std::size_t length;
  std::int32_t value;
  bool more_zeros;
  bool other_bytes;
};

// The numerals of `block` as the plain reference functions see them.
std::vector<ReferenceNumeral> referenceNumerals(const std::string& block) {
  std::vector<ReferenceNumeral> numerals;
  for (std::size_t at = 0; at < block.size();) {
    if (isWhitespace(block[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < block.size() && !isWhitespace(block[end])) ++end;
    const std::string_view text(block.data() + at, end - at);
    numerals.push_back({at, end - at, naDziesietny(text), czyWiecej(text),
                        text.find_first_not_of("01") != std::string_view::npos});
    at = end;
  }
  return numerals;
}

// A block of numerals of random lengths up to `longest` bytes, split by every whitespace byte,
// holding the bytes around those as well as digits; of `size` bytes or a little more. Runs of
// more than 70 bytes hold no whitespace, so that long numerals come whole.
std::string randomBlock(std::mt19937& random, std::size_t size, std::size_t longest) {
  const std::string separators = " \t\n\v\f\r";
  const std::string neighbours = std::string("\x00\x08\x0e\x1f\x21\x7f\x80\xff", 8) + "x";
  std::string block(static_cast<std::size_t>(random() % 64), ' ');
  while (block.size() < size) {
    const std::size_t length = random() % (longest + 1);
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned pick = random() % 16;
      block += pick < 6      ? '0'
               : pick < 12   ? '1'
               : pick < 14   ? neighbours[random() % 9]
               : length > 70 ? '1'
                             : separators[random() % 6];
    }
    block += separators[random() % separators.size()];
  }
  block.erase(block.size() - random() % 3);  // sometimes a numeral runs to the end
  return block;
}

// What a classification of a stretch gives.
struct StretchOutcome {
  std::size_t stopped = 0;
  Tally tally;
  StretchFinds finds;
  std::string even_lines;
  std::string divisible_by_8_lines;
};

// How a stretch is classified.
struct StretchSetup {
  std::uint64_t most = UINT64_MAX;
  bool ends_list = false;
  std::string_view line_end = "\n";
  Tally before;  // the tally of the stretches before
};

// Classifies `block` as a stretch as the scan path `path` does.
StretchOutcome classifiedStretch(ScanPath path, const std::string& block,
                                 const StretchSetup& setup = {}) {
  const std::string padded = block + std::string(kBlockPadding, '1');
  std::string even_lines(lineRoomFor(block.size()), '\0');
  std::string divisible_by_8_lines(lineRoomFor(block.size()), '\0');
  LineOutputs out{{even_lines.data(), divisible_by_8_lines.data()}};
  StretchOutcome outcome;
  outcome.tally = setup.before;
  outcome.stopped = BlockScan(path).classifyStretch(
      {padded.data(), block.size(), setup.ends_list, setup.most, setup.line_end}, outcome.tally,
      outcome.finds, out);
  outcome.even_lines =
      even_lines.substr(0, static_cast<std::size_t>(out.to[kEvenValues] - even_lines.data()));
  outcome.divisible_by_8_lines = divisible_by_8_lines.substr(
      0, static_cast<std::size_t>(out.to[kValuesDivisibleBy8] - divisible_by_8_lines.data()));
  return outcome;
}

// The same, worked out from the reference numerals of `block`.
StretchOutcome referenceStretch(const std::string& block, const StretchSetup& setup = {}) {
  std::vector<ReferenceNumeral> numerals = referenceNumerals(block);
  const std::uint64_t most = setup.most;
  StretchOutcome outcome;
  outcome.tally = setup.before;
  outcome.stopped = block.size();
  if (!setup.ends_list && !numerals.empty() &&
      numerals.back().start + numerals.back().length == block.size()) {
    outcome.stopped = numerals.back().start;  // it may go on past the stretch
    numerals.pop_back();
  }
  if (numerals.size() >= most) {
    numerals.resize(most);
    outcome.stopped = most == 0 ? 0 : numerals.back().start + numerals.back().length;
  }
  Tally& tally = outcome.tally;
  for (const ReferenceNumeral& numeral : numerals) {
    const std::string line =
        block.substr(numeral.start, numeral.length) + std::string(setup.line_end);
    const NoteworthyNumeral here{true, tally.classified, numeral.start, numeral.length};
    if (numeral.value % 2 == 0) outcome.even_lines += line;
    if (numeral.value % 8 == 0) outcome.divisible_by_8_lines += line;
    tally.even += numeral.value % 2 == 0 ? 1 : 0;
    tally.divisible_by_8 += numeral.value % 8 == 0 ? 1 : 0;
    tally.more_zeros += numeral.more_zeros ? 1 : 0;
    tally.longer_than_32 += numeral.length > 32 ? 1 : 0;
    if (numeral.value < tally.smallest) {
      tally.smallest = numeral.value;
      outcome.finds.smallest = here;
    }
    if (numeral.value > tally.largest) {
      tally.largest = numeral.value;
      outcome.finds.largest = here;
    }
    if (numeral.other_bytes && tally.holding_other_bytes++ < kNotedOtherNumerals) {
      outcome.finds.holding_other_bytes[outcome.finds.holding_other_count++] = here;
    }
    ++tally.classified;
  }
  return outcome;
}

void expectSameStretch(const StretchOutcome& found, const StretchOutcome& expected,
                       const std::string& what) {
  EXPECT_EQ(found.stopped, expected.stopped) << what;
  EXPECT_EQ(found.tally, expected.tally) << what;
  EXPECT_EQ(found.finds, expected.finds) << what;
  EXPECT_EQ(found.even_lines, expected.even_lines) << what;
  EXPECT_EQ(found.divisible_by_8_lines, expected.divisible_by_8_lines) << what;
}

TEST(ClassifyStretch, EveryPathClassifiesAsTheReferenceDoes) {
  // Numerals of every length from 0 to 70 at every offset, so that they start and end on both
  // sides of every 16-, 32- and 64-byte boundary; and blocks of several 8 KiB batches, with
  // numerals as long as a batch or more now and then. The last numeral runs to the end of the
  // stretch or not, and ends the list or may go on; classified in full or up to a limit, with
  // either line end.
  std::mt19937 random(13);
  for (int round = 0; round < 400; ++round) {
    const bool batches = round % 8 == 0;
    const std::string block =
        randomBlock(random, batches ? 20000 : 700, batches && round % 16 == 0 ? 9000 : 70);
    StretchSetup setup;
    setup.most = round % 5 == 0 ? random() % 50 : UINT64_MAX;
    setup.ends_list = round % 2 == 0;
    setup.line_end = round % 3 == 0 ? "\r\n" : "\n";
    const StretchOutcome expected = referenceStretch(block, setup);
    for (const ScanPath path : scanPathsOfThisProcessor()) {
      expectSameStretch(classifiedStretch(path, block, setup), expected,
                        std::string(scanPathName(path)) + " round " + std::to_string(round));
    }
  }
}

TEST(ClassifyStretch, NotesEachNewExtremeWhereverItFallsAmongNumeralsTakenTogether) {
  // Paths may take numerals several at once: a new largest, then a new smallest, then the largest
  // again (not new), at each place of such a group, in the first numerals of the list and later,
  // and in a stretch after others; among numerals of the value 5, or of 0, which a list's first
  // numerals take both extremes from.
  for (std::size_t round = 0; round < 80; ++round) {
    const std::size_t place = round % 40;
    std::vector<std::string> numerals(64, round < 40 ? "101" : "0");
    numerals[place] = "1111111";
    numerals[place + 9] = "0";
    numerals[place + 17] = "1111111";
    std::string block;
    for (const std::string& numeral : numerals) block += numeral + " ";
    for (const bool first_stretch : {true, false}) {
      StretchSetup setup;
      if (!first_stretch) setup.before = {100, 0, 0, 0, 0, 0, 3, 9};  // smallest 3, largest 9
      const StretchOutcome expected = referenceStretch(block, setup);
      for (const ScanPath path : scanPathsOfThisProcessor()) {
        expectSameStretch(classifiedStretch(path, block, setup), expected,
                          std::string(scanPathName(path)) + " round " + std::to_string(round));
      }
    }
  }
}

TEST(ClassifyStretch, CountsTheZerosBeforeANumeralsLast64Digits) {
  // Numerals of 60 to 70 digits, '1's and then '0's, the '0's just more than half of them or just
  // half: past 64 digits, a count of the last 64 alone would take the first '1's for '0's; or no
  // '0's, for counts of '1's up to 64. Nine of each, two short ones after every fourth, so that
  // lanes take them together with short ones, and one at a time.
  std::string block;
  for (std::size_t length = 60; length <= 70; ++length) {
    for (const std::size_t zeros : {length / 2 + 1, length / 2, std::size_t{0}}) {
      for (int i = 0; i < 9; ++i) {
        block += std::string(length - zeros, '1') + std::string(zeros, '0') + (i % 2 ? "\n" : " ");
        if (i % 4 == 3) block += "1 10 ";
      }
    }
  }
  const StretchOutcome expected = referenceStretch(block);
  EXPECT_GT(expected.tally.more_zeros, 0u);
  for (const ScanPath path : scanPathsOfThisProcessor()) {
    expectSameStretch(classifiedStretch(path, block), expected, scanPathName(path));
  }
}

TEST(ClassifyStretch, HandlesStretchesOfEveryKindOfEnd) {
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
      std::string(5000, '1') + "0",
  };
  for (const auto& block : cases) {
    for (const bool ends_list : {false, true}) {
      StretchSetup setup;
      setup.ends_list = ends_list;
      for (const ScanPath path : scanPathsOfThisProcessor()) {
        expectSameStretch(classifiedStretch(path, block, setup), referenceStretch(block, setup),
                          std::string(scanPathName(path)) + ": " + block.substr(0, 20));
      }
    }
  }
}

TEST(ClassifyStretch, CarriesOnTheTallyOfTheStretchesBefore) {
  StretchSetup setup;
  setup.before.classified = 10;
  setup.before.holding_other_bytes = kNotedOtherNumerals - 1;  // so only the first here is noted
  setup.before.smallest = 1;
  setup.before.largest = 5;
  const std::string block = "1x 0 110 1 2 ";  // 1, 0, 6 and 0: only 0 and 6 beat the extremes
  const StretchOutcome expected = referenceStretch(block, setup);
  EXPECT_EQ(expected.finds.holding_other_count, 1u);
  EXPECT_EQ(expected.finds.holding_other_bytes[0].position, 10u);
  EXPECT_EQ(expected.finds.smallest.position, 11u);
  for (const ScanPath path : scanPathsOfThisProcessor()) {
    expectSameStretch(classifiedStretch(path, block, setup), expected, scanPathName(path));
  }
}

TEST(ClassifyStretch, StopsWhereTheTableSays) {
  const struct {
    std::string block;
    std::uint64_t most;
    bool ends_list;
    std::size_t stopped;
  } cases[] = {
      {"10 11 0 ", UINT64_MAX, false, 8},  // all of it
      {"10 11 0", UINT64_MAX, false, 6},   // the last numeral may go on
      {"10 11 0", UINT64_MAX, true, 7},    // or ends the list
      {"10 11 0 ", 2, false, 5},           // after the second numeral
      {"10 11 0 ", 0, true, 0},
      {"   ", UINT64_MAX, false, 3},
      {std::string(5000, '1'), UINT64_MAX, false, 0},  // one numeral, longer than a batch
      {std::string(5000, '1'), UINT64_MAX, true, 5000},
      {std::string(5000, '1') + " 1", UINT64_MAX, false, 5001},
      {std::string(5000, '1') + " 1", 1, false, 5000},
      {"  " + std::string(5000, '1'), UINT64_MAX, false, 2},
  };
  for (const auto& c : cases) {
    StretchSetup setup;
    setup.most = c.most;
    setup.ends_list = c.ends_list;
    for (const ScanPath path : scanPathsOfThisProcessor()) {
      EXPECT_EQ(classifiedStretch(path, c.block, setup).stopped, c.stopped)
          << scanPathName(path) << " " << c.block.substr(0, 20) << " ends list " << c.ends_list;
    }
  }
}

// Blocks whose chunks of 64 bytes are full of numeral starts and ends: the most a chunk can
// hold (32 one-digit numerals), and numerals that end at every offset of a chunk, each on every
// way this processor has, whichever is the fastest.
std::vector<std::string> denseBlocks() {
  std::vector<std::string> blocks;
  std::string alternating;  // "0 1 0 1 ...": 32 numerals a chunk, their values alternating
  for (int i = 0; i < 96; ++i) alternating += i % 2 == 0 ? "0 " : "1 ";
  blocks.push_back(alternating);
  blocks.push_back(" " + alternating);  // the same, its numerals on odd offsets
  std::string mixed;                    // one-digit numerals with other bytes, one run to the end
  for (int i = 0; i < 128; ++i) mixed += "01x"[i % 3] + std::string(i % 5 == 4 ? "\t" : " ");
  blocks.push_back(mixed + "1");
  for (std::size_t length = 1; length <= 64; ++length) {
    // A numeral of `length` digits after every offset of the first chunk.
    std::string block;
    for (std::size_t offset = 0; offset < 64; ++offset) {
      block += std::string(offset, ' ') + std::string(length - 1, '1') + "0" + "\n";
    }
    blocks.push_back(block);
  }
  return blocks;
}

TEST(ClassifyStretch, TellsEveryByteForWhatItIs) {
  // Each of the 256 bytes once, at every place of a chunk: between two numerals when it is
  // whitespace, otherwise inside one, as a '0', a '1' or another byte.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 64; ++at) {
      std::string block(at, '1');
      block += static_cast<char>(byte);
      block += std::string(70 - at, '0') + " ";
      const std::string what = "byte " + std::to_string(byte) + " at " + std::to_string(at);
      const StretchOutcome expected = referenceStretch(block);
      for (const ScanPath path : scanPathsOfThisProcessor()) {
        expectSameStretch(classifiedStretch(path, block), expected,
                          std::string(scanPathName(path)) + ": " + what);
      }
    }
  }
}

TEST(DenseChunks, EveryPathClassifiesAsTheReferenceDoes) {
  for (const std::string& block : denseBlocks()) {
    for (const bool ends_list : {false, true}) {
      StretchSetup setup;
      setup.ends_list = ends_list;
      const StretchOutcome expected = referenceStretch(block, setup);
      for (const ScanPath path : scanPathsOfThisProcessor()) {
        const std::string what = std::string(scanPathName(path)) + ": " + block.substr(0, 40);
        expectSameStretch(classifiedStretch(path, block, setup), expected, what);
      }
    }
  }
}

TEST(DenseChunks, AChunkOfThirtyTwoNumeralsGivesEachItsOwnValue) {
  // Written out rather than from the reference: of "1 0 1 0 ...", the even ones are the 0s.
  std::string block, zeros;
  for (int i = 0; i < 40; ++i) {
    block += i % 2 == 0 ? "1 " : "0 ";
    zeros += i % 2 == 0 ? "" : "0\n";
  }
  for (const ScanPath path : scanPathsOfThisProcessor()) {
    const StretchOutcome outcome = classifiedStretch(path, block);
    EXPECT_EQ(outcome.tally.classified, 40u) << scanPathName(path);
    EXPECT_EQ(outcome.even_lines, zeros) << scanPathName(path);
    EXPECT_EQ(outcome.divisible_by_8_lines, zeros) << scanPathName(path);
  }
}

TEST(CountLineFeeds, CountsAsTheStandardLibraryDoesOnEveryPath) {
  // Sizes on both sides of a step of 64 bytes, and texts long enough, and thick enough with line
  // feeds, that a byte's tally would overflow were the lanes not summed in time.
  std::mt19937 random(5);
  const std::size_t sizes[] = {0, 1, 63, 64, 65, 127, 128, 1000, 4031, 4032, 4033, 8128, 40000};
  for (const std::size_t size : sizes) {
    for (const int line_feeds_in_8 : {0, 3, 8}) {
      std::string text(size + kBlockPadding, '\n');  // the padding counts for nothing
      for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<int>(random() % 8) >= line_feeds_in_8)
          text[i] = "01 \r\t\xff"[random() % 6];
      }
      const auto expected =
          static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + size, '\n'));
      for (const ScanPath path : scanPathsOfThisProcessor()) {
        EXPECT_EQ(BlockScan(path).countLineFeeds(text.data(), size), expected)
            << scanPathName(path) << " " << size << " " << line_feeds_in_8;
      }
    }
  }
}

TEST(ScanPaths, ThisProcessorHasTheReferenceAndThePlainOneFirst) {
  const auto paths = scanPathsOfThisProcessor();
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], ScanPath::kReference);
  EXPECT_EQ(paths[1], ScanPath::kPlain);
  for (const ScanPath path : paths) std::cout << "scan path: " << scanPathName(path) << "\n";
}

}  // namespace
