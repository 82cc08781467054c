#include "classification/classifier.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "scan/block_scan.hpp"
#include "test_support.hpp"
#include "text/display_text.hpp"

// How a failed comparison shows a classification: found by argument-dependent lookup, so beside
// it in the global namespace.
std::ostream& operator<<(std::ostream& out, const NumeralExcerpt& e) {
  return out << "{head '" << e.head << "', tail '" << e.tail << "', length " << e.length << "}";
}

std::ostream& operator<<(std::ostream& out, const Classification& c) {
  const Tally& t = c.tally;
  out << "{classified " << t.classified << ", even " << t.even << ", by 8 " << t.divisible_by_8
      << ", more zeros " << t.more_zeros << ", holding other bytes " << t.holding_other_bytes
      << ", longer than 32 " << t.longer_than_32 << ", smallest " << t.smallest << " at "
      << c.smallest.position << " " << c.smallest.numeral << ", largest " << t.largest << " at "
      << c.largest.position << " " << c.largest.numeral << ", other bytes";
  for (const OtherByte& other : c.first_other_bytes) {
    out << " " << escapedBytes(other.character) << " of numeral " << other.position << " at "
        << other.place.line << ":" << other.place.column;
  }
  return out << ", list goes on " << c.list_goes_on << "}";
}

namespace {

using testing_support::FailingSource;
using testing_support::resultLines;

// A classification of an in-memory list, with what it wrote to each result.
struct Outcome {
  Classification result;
  std::string przez2;
  std::string przez8;
  std::uint64_t bytes_given = 0;  // to both results, those cut off again too
};

// How a classification reads and writes.
struct ReadingSetup {
  std::size_t block_size;
  std::size_t writer_capacity;
  ScanPath path;
  bool rewindable = false;  // the list can be read again, as a file can, unlike a pipe
};

Outcome classifyList(ByteSource& list, std::optional<std::uint64_t> limit,
                     const ReadingSetup& setup) {
  ListReader reader(list, setup.block_size, BlockScan(setup.path));
  StringSink przez2_sink, przez8_sink;
  BufferedWriter przez2(przez2_sink, setup.writer_capacity);
  BufferedWriter przez8(przez8_sink, setup.writer_capacity);
  Outcome outcome{classify(reader, przez2, przez8, limit, platform::kLineEnd), {}, {}};
  przez2.finish();
  przez8.finish();
  outcome.przez2 = przez2_sink.bytes();
  outcome.przez8 = przez8_sink.bytes();
  outcome.bytes_given = przez2_sink.bytesGiven() + przez8_sink.bytesGiven();
  return outcome;
}

// The ways a list can be read: in small blocks, most numerals across them or in pieces, into
// writers as small as they may be; blocks taken in one go only in parts, as much as the writers
// have room for; and whole blocks in one go with each scan path.
std::vector<ReadingSetup> everySetup() {
  std::vector<ReadingSetup> setups;
  for (const bool rewindable : {false, true}) {
    setups.push_back({5, lineRoomFor(5 + 1), scanPathsOfThisProcessor().back(), rewindable});
    setups.push_back({4099, lineRoomFor(4099 + 1), scanPathsOfThisProcessor().back(), rewindable});
  }
  for (const ScanPath path : scanPathsOfThisProcessor()) {
    setups.push_back({ListReader::kDefaultBlockSize, BufferedWriter::kDefaultCapacity, path});
  }
  return setups;
}

void expectSameOutcome(const Outcome& found, const Outcome& expected, const std::string& what) {
  EXPECT_EQ(found.przez2, expected.przez2) << what;
  EXPECT_EQ(found.przez8, expected.przez8) << what;
  EXPECT_EQ(found.result, expected.result) << what;
}

// Classifies `list` in every setup, expects the same outcome of each, and returns it.
Outcome classifyList(const std::string& list, std::optional<std::uint64_t> limit = std::nullopt) {
  const std::vector<ReadingSetup> setups = everySetup();
  std::optional<Outcome> first;
  for (const ReadingSetup& setup : setups) {
    StringSource source(list, setup.rewindable);
    const Outcome outcome = classifyList(source, limit, setup);
    if (first) {
      expectSameOutcome(outcome, *first,
                        std::string(setup.rewindable ? "a file, " : "a pipe, ") + "block " +
                            std::to_string(setup.block_size) + ", writers " +
                            std::to_string(setup.writer_capacity) + ", " +
                            scanPathName(setup.path) + ": " + list.substr(0, 40));
    } else {
      first = outcome;
    }
  }
  return *first;
}

TEST(Classify, WritesEvenValuesToPrzez2AndMultiplesOf8ToPrzez8) {
  const struct {
    std::string numeral;
    bool even;
    bool divisible_by_8;
  } cases[] = {
      {"0", true, true},
      {"1000", true, true},
      {"100", true, false},
      {"110", true, false},
      {"1", false, false},
      {"111", false, false},
      {"0010", true, false},
      {"x", true, true},
      {"11000" + std::string(40, '1') + "000", true, true},
  };
  for (const auto& c : cases) {
    const Outcome outcome = classifyList(c.numeral + "\n");
    const std::string written = resultLines({c.numeral});
    EXPECT_EQ(outcome.przez2, c.even ? written : "") << c.numeral;
    EXPECT_EQ(outcome.przez8, c.divisible_by_8 ? written : "") << c.numeral;
  }
}

TEST(Classify, SplitsNumeralsAtEveryKindOfWhitespace) {
  // Every numeral's value is divisible by 8, so przez8 lists them all.
  const struct {
    std::string list;
    std::vector<std::string> numerals;
  } cases[] = {
      {"", {}},
      {" \t\r\n\v\f", {}},
      {"1000", {"1000"}},  // no final line end
      {"1000\n", {"1000"}},
      {"1000\r\n0\r\n", {"1000", "0"}},  // CRLF line ends
      {"  0 \t 0010000\v11000\f100000\r0", {"0", "0010000", "11000", "100000", "0"}},
      {"\n\n01000  \n\n 1x000", {"01000", "1x000"}},  // blank lines and other bytes
      {std::string(70, '1') + "000 0", {std::string(70, '1') + "000", "0"}},
  };
  for (const auto& c : cases) {
    const Outcome outcome = classifyList(c.list);
    std::string lines;
    for (const std::string& numeral : c.numerals) lines += resultLines({numeral});
    EXPECT_EQ(outcome.przez8, lines) << c.list;
    EXPECT_EQ(outcome.result.tally.classified, c.numerals.size()) << c.list;
  }
}

TEST(Classify, TakesNoDigitOfTheNumeralBeforeIntoAValue) {
  // 40 ones (an odd value) before each run of zeros of 1 to 66 digits (value 0).
  std::string list, zeros;
  for (std::size_t length = 1; length <= 66; ++length) {
    list += std::string(40, '1') + "\n" + std::string(length, '0') + "\n";
    zeros += resultLines({std::string(length, '0')});
  }
  const Outcome outcome = classifyList(list);
  EXPECT_EQ(outcome.przez2, zeros);
  EXPECT_EQ(outcome.przez8, zeros);
}

TEST(Classify, KeepsListOrderAndTheNumeralsAsRead) {
  const Outcome outcome = classifyList("0010 1\t1000\r\n00110 011 0");
  EXPECT_EQ(outcome.przez2, resultLines({"0010", "1000", "00110", "0"}));
  EXPECT_EQ(outcome.przez8, resultLines({"1000", "0"}));
  EXPECT_EQ(outcome.result.tally.classified, 6u);
  EXPECT_EQ(outcome.result.tally.even, 4u);
  EXPECT_EQ(outcome.result.tally.divisible_by_8, 2u);
}

TEST(Classify, FindsTheFirstPositionOfEachExtreme) {
  const struct {
    std::string list;
    std::uint64_t smallest;
    std::uint64_t largest;
  } cases[] = {
      {"10 11 1", 2, 1},                   // the first numeral is position 0
      {"1 0 111 0 111 1 11 111 0", 1, 2},  // ties keep the first
      {"101", 0, 0},
      {"0 0 0", 0, 0},  // every value 0: both extremes are the first
      {"1" + std::string(31, '0') + " 1" + std::string(31, '1'), 0, 1},              // all negative
      {"1011101100010011111111111111111 1011101100010011111111111111111 11", 2, 0},  // all large
      {"11 " + std::string(32, '1') + " 0", 1, 0},  // a negative value is the smallest
  };
  for (const auto& c : cases) {
    const Classification result = classifyList(c.list).result;
    EXPECT_EQ(result.smallest.position, c.smallest) << c.list;
    EXPECT_EQ(result.largest.position, c.largest) << c.list;
  }
}

TEST(Classify, KeepsTheExtremeValuesAndNumerals) {
  const Classification result = classifyList("011 " + std::string(32, '1') + " 0111").result;
  EXPECT_EQ(result.tally.smallest, -1);
  EXPECT_EQ(result.smallest.numeral.head, std::string(32, '1'));
  EXPECT_EQ(result.tally.largest, 7);
  EXPECT_EQ(result.largest.numeral.head, "0111");
  EXPECT_EQ(result.largest.numeral.tail, "");
}

TEST(Classify, KeepsOnlyTheEndsOfAHugeExtremeNumeral) {
  constexpr std::size_t kKept = NumeralExcerpt::kExcerptBytes;
  const std::string huge = "1" + std::string(2 * kKept, '0') + "x1";
  const Classification result = classifyList("11 " + huge).result;
  EXPECT_EQ(result.smallest.numeral.head, huge.substr(0, kKept));
  EXPECT_EQ(result.smallest.numeral.tail, huge.substr(huge.size() - kKept));
  EXPECT_EQ(result.smallest.numeral.length, huge.size());
  EXPECT_EQ(result.largest.numeral.head, "11");
}

TEST(Classify, CountsNumeralsWithOtherBytesAndMoreThan32Digits) {
  const std::string digits_32(32, '1');
  const Classification result =
      classifyList("0 1x " + digits_32 + " 0" + digits_32 + " 2 \xff" + digits_32 + "2").result;
  EXPECT_EQ(result.tally.holding_other_bytes, 3u);
  EXPECT_EQ(result.tally.longer_than_32, 2u);
}

TEST(Classify, NotesTheFirstByteOtherThanABinaryDigitOfANumeralAndWhereItStands) {
  const struct {
    std::string list;
    std::optional<std::uint64_t> limit;
    std::string character;  // the byte, or the whole UTF-8 character that it begins
    std::uint64_t position, line, column;
  } cases[] = {
      {"1 10x0 2", std::nullopt, "x", 1, 1, 5},
      {"1\n0\n\n  11.1\r\n1O", std::nullopt, ".", 2, 4, 5},
      {"\xef\xbb\xbf"
       "1 \xef\xbb\xbf",
       std::nullopt, "\xef\xbb\xbf", 1, 1, 3},  // the mark takes no column
      {std::string("0\n\x00", 3), std::nullopt, std::string(1, '\0'), 1, 2, 1},
      {"11 " + std::string(30, '0') + "\x1b", std::nullopt, "\x1b", 1, 1, 34},  // across blocks
      // More line feeds than a byte can count, in runs of every length around where the
      // counting is done 64 bytes at a time.
      {std::string(5000, '\n') + "1x", std::nullopt, "x", 0, 5001, 2},
      {"1 " + std::string(16383, '\n') + "\n\r\n 1\xff", std::nullopt, "\xff", 1, 16386, 3},
      // A letter of UTF-8, whole; a lead byte cut short by the numeral's end, alone.
      {"1 1\xc4\x85"
       "0",
       std::nullopt, "\xc4\x85", 1, 1, 4},
      {"1\xe2\x82 0", std::nullopt, "\xe2", 0, 1, 2},
      // In a numeral longer than a block, a letter across the pieces it is read in.
      {std::string(70000, '1') + "\xf0\x9f\x98\x80" + std::string(70000, '0'), std::nullopt,
       "\xf0\x9f\x98\x80", 0, 1, 70001},
  };
  for (const auto& c : cases) {
    const auto others = classifyList(c.list, c.limit).result.first_other_bytes;
    ASSERT_FALSE(others.empty()) << c.list;
    EXPECT_EQ(others[0], (OtherByte{c.character, c.position, {c.line, c.column}}))
        << escapedBytes(c.list.substr(0, 80));
  }
  EXPECT_TRUE(classifyList("\xef\xbb\xbf"
                           "1 0 10")
                  .result.first_other_bytes.empty());
  EXPECT_TRUE(classifyList("1 0 1x", 2).result.first_other_bytes.empty());  // not classified
}

TEST(Classify, NotesTheFirstTenNumeralsHoldingOtherBytesInListOrder) {
  // Twelve of them: in one block, across blocks and in pieces, whatever the reading setup.
  std::string list;
  std::vector<OtherByte> expected;
  for (std::uint64_t i = 0; i < 12; ++i) {
    list += "10 ";
    const std::string numeral = std::string(i * 700, '1') + "2";
    if (i < kNotedOtherNumerals) {
      expected.push_back({"2", 2 * i + 1, {1, list.size() + numeral.size()}});
    }
    list += numeral + " ";
  }
  const Classification result = classifyList(list).result;
  EXPECT_EQ(result.tally.holding_other_bytes, 12u);
  EXPECT_EQ(result.first_other_bytes, expected);
}

TEST(Classify, CountsNumeralsWithMoreZerosThanOtherCharacters) {
  EXPECT_EQ(classifyList("0 01 001 0x 00x 1000").result.tally.more_zeros, 4u);
  // Numerals of every route through the scan, of exactly as many zeros as other bytes, then one
  // more zero: the zero of the numeral after them is not theirs.
  for (const std::size_t half : {31u, 32u, 2048u, 2050u, 4096u, 70000u}) {
    const std::string even_split = std::string(half, '1') + std::string(half, '0');
    EXPECT_EQ(classifyList(even_split + " 0").result.tally.more_zeros, 1u) << 2 * half;
    EXPECT_EQ(classifyList("0" + even_split + " 1").result.tally.more_zeros, 1u) << 2 * half;
  }
}

TEST(Classify, StopsAtTheLimitWithoutClassifyingTheNextNumeral) {
  const Outcome outcome = classifyList("10 11 100 0", 3);
  EXPECT_EQ(outcome.result.tally.classified, 3u);
  EXPECT_EQ(outcome.przez2, resultLines({"10", "100"}));
  EXPECT_EQ(outcome.result.smallest.position, 0u);  // the 0 after the limit is never read
  EXPECT_TRUE(outcome.result.list_goes_on);
}

TEST(Classify, TellsWhetherTheListGoesOnPastTheLimit) {
  EXPECT_FALSE(classifyList("10 11 100 \n\n ", 3).result.list_goes_on);
  EXPECT_FALSE(classifyList("10 11", 3).result.list_goes_on);
  EXPECT_FALSE(classifyList("10 11 100 0").result.list_goes_on);
}

TEST(Classify, ClassifiesOnlyTheNumeralsThatAreThere) {
  const Outcome outcome = classifyList("101\n11\n", 1000);
  EXPECT_EQ(outcome.result.tally.classified, 2u);
  EXPECT_EQ(outcome.przez2, "");  // no empty numerals invented for the missing ones
  EXPECT_EQ(outcome.result.smallest.position, 1u);
  EXPECT_EQ(classifyList(" \n\t").result.tally.classified, 0u);
}

TEST(Classify, ClassifiesALongListAlikeInEverySetup) {
  // Numerals of up to 40 digits, some of them holding other bytes, a few longer than a block,
  // and a last one that runs to the end of the list.
  std::mt19937 random(5);
  std::string list;
  while (list.size() < 60000) {
    const std::size_t length = random() % 500 == 0 ? 5000 : 1 + random() % 40;
    for (std::size_t i = 0; i < length; ++i) list += random() % 200 == 0 ? 'x' : "01"[random() % 2];
    list += " \t\n\r"[random() % 4];
  }
  list += "1000";
  const Outcome outcome = classifyList(list);
  EXPECT_GT(outcome.result.tally.classified, 1000u);
  EXPECT_EQ(classifyList(list, 1234).result.tally.classified, 1234u);
}

// The caller hears of the work after each stretch, and after each block of a numeral longer than
// one, so that a long numeral's reading shows on the progress line too.
TEST(Classify, TellsOfItsWorkAfterEachStretchAndEachBlockOfALongNumeral) {
  constexpr std::size_t kBlock = 4099;
  for (const std::size_t blocks : {std::size_t{1}, std::size_t{10}}) {
    const std::string numeral(blocks * kBlock, '1');
    StringSource list(numeral);
    ListReader reader(list, kBlock);
    StringSink przez2_sink, przez8_sink;
    BufferedWriter przez2(przez2_sink, lineRoomFor(kBlock + 1));
    BufferedWriter przez8(przez8_sink, lineRoomFor(kBlock + 1));
    int told = 0;
    classify(reader, przez2, przez8, std::nullopt, platform::kLineEnd,
             [&](const Classification&) { ++told; });
    EXPECT_GE(told, static_cast<int>(blocks)) << blocks;
  }
}

// A numeral longer than a block is measured first where the list can be read again, as a file
// can, and then written only into the results that keep it: nothing is written to be cut off
// again. From a pipe it is written to both as it comes, and the results are the same.
TEST(Classify, WritesALongNumeralOnlyWhereItIsKeptWhenTheListCanBeReadAgain) {
  constexpr std::size_t kBlock = 4099;
  const std::string ones(3 * kBlock, '1');
  const struct {
    const char* what;
    std::string list;
    bool in_przez2, in_przez8;
  } cases[] = {
      {"odd", "10 " + ones + " 100", false, false},
      {"even", "10 " + ones + "10 100", true, false},
      {"divisible by 8", "10 " + ones + "1000 100", true, true},
      {"after a byte-order mark, holding another byte, ending the list",
       "\xef\xbb\xbf"
       "10\n x" +
           ones + "100",
       true, false},
  };
  for (const auto& c : cases) {
    std::optional<Outcome> from_a_pipe;
    for (const bool rewindable : {false, true}) {
      StringSource list(c.list, rewindable);
      const ReadingSetup setup{kBlock, lineRoomFor(kBlock + 1), ScanPath::kPlain, rewindable};
      const Outcome outcome = classifyList(list, std::nullopt, setup);
      EXPECT_EQ(outcome.przez2.find(ones) != std::string::npos, c.in_przez2) << c.what;
      EXPECT_EQ(outcome.przez8.find(ones) != std::string::npos, c.in_przez8) << c.what;
      if (!rewindable) {
        from_a_pipe = outcome;
        if (!c.in_przez8) {  // written to be cut off again
          EXPECT_GT(outcome.bytes_given, outcome.przez2.size() + outcome.przez8.size()) << c.what;
        }
      } else {
        expectSameOutcome(outcome, *from_a_pipe, c.what);
        EXPECT_EQ(outcome.bytes_given, outcome.przez2.size() + outcome.przez8.size()) << c.what;
      }
    }
  }
}

TEST(Classify, PassesOnAFailureToRead) {
  for (const ReadingSetup& setup : everySetup()) {
    FailingSource list("0 1 10 11 100 101 110");
    EXPECT_THROW(classifyList(list, std::nullopt, setup), FileError);
  }
}

}  // namespace
