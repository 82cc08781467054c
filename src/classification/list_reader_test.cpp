#include "classification/list_reader.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "scan/block_scan.hpp"
#include "test_support.hpp"

// How a failed comparison shows a place: found by argument-dependent lookup, so beside it in the
// global namespace.
std::ostream& operator<<(std::ostream& out, const TextPlace& place) {
  return out << place.line << ":" << place.column;
}

namespace {

using testing_support::FailingSource;

// The place of `bytes[offset]`, counted byte by byte.
TextPlace referencePlace(const std::string& bytes, std::size_t offset) {
  TextPlace place;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

// Reads `list` in blocks of `block_size` as a classification does: uses each stretch up to its
// last whitespace (all of it when it ends the list, or when what follows that is longer than a
// block: a numeral taken in pieces), or else reads on. Checks each stretch's place
// against `text`, the list without its byte-order mark; returns the bytes used, in order.
std::string readAsAClassificationDoes(const std::string& list, const std::string& text,
                                      std::size_t block_size) {
  StringSource source(list);
  ListReader reader(source, block_size);
  std::string used_bytes;
  for (Stretch stretch = reader.next(0); !stretch.bytes.empty();) {
    EXPECT_EQ(stretch.start, referencePlace(text, used_bytes.size())) << used_bytes.size();
    std::size_t used = stretch.bytes.find_last_of(kWhitespace);
    used = stretch.ends_list ? stretch.bytes.size() : used == std::string_view::npos ? 0 : used + 1;
    if (stretch.bytes.size() - used > block_size) used = stretch.bytes.size();
    used_bytes.append(stretch.bytes.substr(0, used));
    stretch = reader.next(used);
  }
  return used_bytes;
}

class ListReaderBlocks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ListReaderBlocks, HandsOutTheWholeListInStretchesThatKnowTheirPlace) {
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  const std::string alphabet = "0000011111x \t\r\n\n\v\f";
  std::string list;
  for (int i = 0; i < 5000; ++i) list += alphabet[random() % alphabet.size()];
  list += std::string(3 * GetParam() + 5, '1') + "\n10";  // a numeral longer than a block
  EXPECT_EQ(readAsAClassificationDoes(list, list, GetParam()), list);
}

TEST_P(ListReaderBlocks, DropsAByteOrderMarkOnlyAtTheStart) {
  const struct {
    std::string list;
    std::string text;
  } cases[] = {
      {"\xef\xbb\xbf"
       "101 1",
       "101 1"},
      {"\xef\xbb\xbf", ""},
      {"\xef\xbb\xbf\xef\xbb\xbf"
       "1",
       "\xef\xbb\xbf"
       "1"},
      {"1 \xef\xbb\xbf", "1 \xef\xbb\xbf"},
      {"\xef\xbb"
       "1",
       "\xef\xbb"
       "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readAsAClassificationDoes(c.list, c.text, GetParam()), c.text) << c.list;
  }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, ListReaderBlocks, ::testing::Values(1, 2, 3, 7, 64, 4096));

TEST(ListReader, ReadsOnAfterWhatIsLeftAndSaysWhenTheListEnds) {
  StringSource source("10 11 0\n1111 0");
  ListReader reader(source, 8);
  Stretch stretch = reader.next(0);
  EXPECT_EQ(stretch.bytes, "10 11 0\n");
  EXPECT_FALSE(stretch.ends_list);  // the source has not said so yet
  stretch = reader.next(5);         // "10 11" used
  EXPECT_EQ(stretch.bytes, " 0\n1111 0");
  EXPECT_EQ(stretch.start, (TextPlace{1, 6}));
  stretch = reader.next(0);  // read on, though nothing more comes
  EXPECT_EQ(stretch.bytes, " 0\n1111 0");
  EXPECT_TRUE(stretch.ends_list);
  EXPECT_EQ(reader.next(stretch.bytes.size()).bytes, "");
}

TEST(PlaceWithin, CountsLinesAndColumnsFromTheStretchsStart) {
  const Stretch stretch{"ab\ncd\n\nef", {3, 5}, false};
  const struct {
    std::size_t offset;
    TextPlace place;
  } cases[] = {{0, {3, 5}}, {2, {3, 7}}, {3, {4, 1}}, {5, {4, 3}}, {7, {6, 1}}, {9, {6, 3}}};
  for (const ScanPath path : scanPathsOfThisProcessor()) {
    for (const auto& c : cases) {
      EXPECT_EQ(placeWithin(stretch, c.offset, BlockScan(path)), c.place)
          << scanPathName(path) << c.offset;
    }
  }
}

TEST(ListReader, ReportsAFailingSource) {
  FailingSource source("1 10 11");
  ListReader reader(source, 3);
  Stretch stretch = reader.next(0);
  EXPECT_THROW(
      {
        for (;;) stretch = reader.next(stretch.bytes.size());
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

TEST(ListReader, StopsReadingOnceTheSourceHasEnded) {
  EmptySource source;  // a terminal would wait for more input on every read after the end
  ListReader reader(source);
  EXPECT_EQ(reader.next(0).bytes, "");
  EXPECT_EQ(reader.next(0).bytes, "");
  EXPECT_EQ(source.reads, 1);
}

}  // namespace
