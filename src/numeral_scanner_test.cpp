#include "numeral_scanner.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "binary_numerals.hpp"
#include "test_support.hpp"

namespace {

using testing_support::FailingSource;

// A numeral as the scanner gives it, its pieces joined.
struct Scanned {
  std::string text;
  Numeral last;  // its last piece, which holds its figures
};

// Returns the next numeral of `scanner`, its pieces joined; its text is empty at the end.
Scanned nextWhole(NumeralScanner& scanner) {
  Scanned scanned;
  do {
    scanned.last = scanner.next();
    scanned.text += scanned.last.text;
  } while (scanned.last.continues);
  EXPECT_EQ(scanned.last.length, scanned.text.size());
  return scanned;
}

// Scans `list` in blocks of `block_size` bytes and returns every numeral found.
std::vector<std::string> scanAll(const std::string& list, std::size_t block_size) {
  StringSource source(list);
  NumeralScanner scanner(source, block_size);
  std::vector<std::string> numerals;
  for (auto numeral = nextWhole(scanner); !numeral.text.empty(); numeral = nextWhole(scanner)) {
    numerals.push_back(numeral.text);
  }
  return numerals;
}

class NumeralScannerBlocks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NumeralScannerBlocks, SplitsAtEveryKindOfWhitespace) {
  using Numerals = std::vector<std::string>;
  const struct {
    std::string list;
    Numerals numerals;
  } cases[] = {
      {"", {}},
      {" \t\r\n\v\f", {}},
      {"101", {"101"}},  // no final line end
      {"101\n", {"101"}},
      {"1\r\n10\r\n", {"1", "10"}},  // CRLF line ends
      {"  1 \t 0010\v11\f100\r0", {"1", "0010", "11", "100", "0"}},
      {"\n\n0101  \n\n 1x", {"0101", "1x"}},  // blank lines and other characters
      {std::string(70, '1') + " 0", {std::string(70, '1'), "0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scanAll(c.list, GetParam()), c.numerals) << c.list;
}

TEST_P(NumeralScannerBlocks, AtEndLooksAheadWithoutTakingTheNextNumeral) {
  StringSource source("11 \n  10  \n");
  NumeralScanner scanner(source, GetParam());
  EXPECT_FALSE(scanner.atEnd());
  EXPECT_EQ(nextWhole(scanner).text, "11");
  EXPECT_FALSE(scanner.atEnd());
  EXPECT_FALSE(scanner.atEnd());
  EXPECT_EQ(nextWhole(scanner).text, "10");
  EXPECT_TRUE(scanner.atEnd());
  EXPECT_EQ(nextWhole(scanner).text, "");
}

TEST_P(NumeralScannerBlocks, GivesEachNumeralItsValueAndZeroTest) {
  // Numerals of every length up to 70, of 0, 1 and other characters, split every which way.
  std::mt19937 random(GetParam());
  const std::string alphabet = "0000011111x\x01\x7f\xff";
  const std::string separators = " \t\r\n\v\f";
  std::string list;
  for (int n = 0; n < 2000; ++n) {
    for (std::size_t length = 1 + random() % 70; length > 0; --length) {
      list += alphabet[random() % alphabet.size()];
    }
    list += separators[random() % separators.size()];
  }
  StringSource source(list);
  NumeralScanner scanner(source, GetParam());
  int checked = 0;
  for (auto numeral = nextWhole(scanner); !numeral.text.empty();
       numeral = nextWhole(scanner), ++checked) {
    ASSERT_EQ(numeral.last.value, naDziesietny(numeral.text)) << numeral.text;
    ASSERT_EQ(numeral.last.more_zeros, czyWiecej(numeral.text)) << numeral.text;
    ASSERT_EQ(numeral.last.other_bytes, numeral.text.find_first_not_of("01") != std::string::npos)
        << numeral.text;
  }
  EXPECT_EQ(checked, 2000);
}

TEST_P(NumeralScannerBlocks, ValueOwesNothingToTheNumeralBefore) {
  std::string list;
  for (std::size_t length = 1; length <= 66; ++length) {
    list += std::string(40, '1') + "\n" + std::string(length, '0') + "\n";
  }
  StringSource source(list);
  NumeralScanner scanner(source, GetParam());
  for (auto numeral = nextWhole(scanner); !numeral.text.empty(); numeral = nextWhole(scanner)) {
    ASSERT_EQ(numeral.last.value, naDziesietny(numeral.text)) << numeral.text;
  }
}

TEST_P(NumeralScannerBlocks, DropsAByteOrderMarkOnlyAtTheStart) {
  using Numerals = std::vector<std::string>;
  const struct {
    std::string list;
    Numerals numerals;
  } cases[] = {
      {"\xef\xbb\xbf"
       "101 1",
       {"101", "1"}},
      {"\xef\xbb\xbf", {}},
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "1",
       {"\xef\xbb\xbf"
        "1"}},
      {"1 \xef\xbb\xbf", {"1", "\xef\xbb\xbf"}},
      {"\xef\xbb"
       "1",
       {"\xef\xbb"
        "1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(scanAll(c.list, GetParam()), c.numerals) << c.list;
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, NumeralScannerBlocks, ::testing::Values(1, 2, 3, 7, 64, 4096));

TEST(NumeralScanner, KeepsANumeralLongerThanManyBlocksWhole) {
  std::string numeral;
  for (int i = 0; i < 10'000; ++i) numeral += static_cast<char>('0' + i % 3);
  EXPECT_EQ(scanAll(" " + numeral + "\n1", 16), (std::vector<std::string>{numeral, "1"}));
}

TEST(NumeralScanner, HandsOutWhatIsLeftOfTheBlockAsAStretch) {
  StringSource source("10 11 0\n1111 0");
  NumeralScanner jhwh(source, 8);
  EXPECT_EQ(jhwh.stretchAhead(), "10 11 0\n");
  jhwh.skip(5);  // "10 11" classified in one go
  EXPECT_EQ(jhwh.next().text, "0");
  EXPECT_EQ(jhwh.stretchAhead(), "1111 0");  // the next block
  jhwh.skip(4);
  EXPECT_EQ(jhwh.next().text, "0");  // which may have gone on in a block after
  EXPECT_EQ(jhwh.next().length, 0u);
  EXPECT_EQ(jhwh.stretchAhead(), "");
}

TEST(NumeralScanner, HandsOutNoStretchWhileNextHasNumeralsInHand) {
  StringSource source("1 10 11 0");
  NumeralScanner jhwh(source, 64);
  EXPECT_EQ(jhwh.next().text, "1");
  EXPECT_EQ(jhwh.stretchAhead(), "");
  EXPECT_EQ(jhwh.next().text, "10");
}

TEST(NumeralScanner, HandsOutNoStretchWhileANumeralComesInPieces) {
  StringSource source("1111111111 0");
  NumeralScanner jhwh(source, 4);
  EXPECT_TRUE(jhwh.next().continues);
  EXPECT_EQ(jhwh.stretchAhead(), "");
  while (jhwh.next().continues) {
  }
  EXPECT_EQ(jhwh.stretchAhead(), " 0");  // the rest of the block after the last piece
}

TEST(NumeralScanner, ReportsAFailingSource) {
  FailingSource source("1 10 11");
  NumeralScanner scanner(source, 3);
  EXPECT_EQ(scanner.next().text, "1");
  EXPECT_THROW(
      {
        while (scanner.next().length != 0) {
        }
      },
      FileError);
}

// A source that counts its reads and has nothing to give.
class EmptySource final : public ByteSource {
 public:
  std::size_t read(char*, std::size_t) override {
    ++reads;
    return 0;
  }
  int reads = 0;
};

TEST(NumeralScanner, StopsReadingOnceTheSourceHasEnded) {
  EmptySource source;  // a terminal would wait for more input on every read after the end
  NumeralScanner scanner(source);
  EXPECT_TRUE(scanner.atEnd());
  EXPECT_EQ(scanner.next().text, "");
  EXPECT_TRUE(scanner.atEnd());
  EXPECT_EQ(source.reads, 1);
}

}  // namespace
