/*
 * Runs whole classifications over small lists in scratch folders and checks the result files byte
 * for byte, together with the returned tallies. The fixture's tests put a list where settings()
 * points, call runClassification() and read the results back from the same folder, so the list
 * must be written before the run. Positions count from 0, and maxminText() takes that of the
 * smallest value first, then that of the largest.
 */
#include "run/run.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace {

using testing_support::maxminText;
using testing_support::readFile;
using testing_support::resultLines;
using testing_support::ScratchFolder;
using testing_support::writeFile;

class Run : public ::testing::Test {
 protected:
  // Leaves the limit at its default of 1000 and `strict` off; the tests of the limit and of short
  // lists rely on both.
  RunSettings settings() const {
    RunSettings settings;
    settings.input = (folder_ / "Dane_PR2" / "liczby.txt").string();
    settings.output_folder = folder_.path();
    return settings;
  }
  void writeList(std::string_view list) const {
    writeFile(folder_ / "Dane_PR2" / "liczby.txt", list);
  }
  void writeOldResults() const {
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"})
      writeFile(folder_ / name, "old");
  }
  std::string resultFile(std::string_view name) const { return readFile(folder_ / name); }

  // GoogleTest makes a new fixture object for each test, so no test shares this member with
  // another.
  ScratchFolder folder_;
};

TEST_F(Run, WritesTheThreeResultFiles) {
  // The values are 2, 1, 24, -1 and 7: 32 ones read as a signed 32-bit number give -1, so position
  // 3 is the smallest. The last numeral ends with the list, without a line end.
  writeList("0010\r\n1\r\n11000\r\n" + std::string(32, '1') + "\r\n0111");
  const Classification result = runClassification(settings());
  EXPECT_EQ(result.tally.classified, 5u);
  EXPECT_EQ(resultFile("przez2.txt"), resultLines({"0010", "11000"}));
  EXPECT_EQ(resultFile("przez8.txt"), resultLines({"11000"}));
  EXPECT_EQ(resultFile("maxmin.txt"), maxminText("3", "2"));
  // The exact listing also shows that the run leaves no working file behind.
  EXPECT_EQ(folder_.listing(), "Dane_PR2 Dane_PR2/liczby.txt maxmin.txt przez2.txt przez8.txt ");
}

TEST_F(Run, ReadsListsWithCrlfAndLfLineEndsAlike) {
  const std::string numerals[] = {"0110", "1", "1000", "111", "0"};
  std::string lf, crlf;
  for (const auto& numeral : numerals) {
    lf += numeral + "\n";
    crlf += numeral + "\r\n";
  }
  writeList(lf);
  runClassification(settings());
  // Read before the second run, which replaces these files in the same folder.
  const std::string from_lf[] = {resultFile("przez2.txt"), resultFile("przez8.txt"),
                                 resultFile("maxmin.txt")};
  writeList(crlf);
  runClassification(settings());
  EXPECT_EQ(resultFile("przez2.txt"), from_lf[0]);
  EXPECT_EQ(resultFile("przez8.txt"), from_lf[1]);
  EXPECT_EQ(resultFile("maxmin.txt"), from_lf[2]);
  // Pins the content itself, as two equally wrong runs would pass the comparisons above.
  EXPECT_EQ(from_lf[0], resultLines({"0110", "1000", "0"}));
}

TEST_F(Run, EmptiesResultFilesThatGetNoNumeral) {
  // With old text in place, an empty file can only come from the run having replaced it.
  writeOldResults();
  writeList("1 11 111");
  runClassification(settings());
  EXPECT_EQ(resultFile("przez2.txt"), "");
  EXPECT_EQ(resultFile("przez8.txt"), "");
  EXPECT_EQ(resultFile("maxmin.txt"), maxminText("0", "2"));
}

TEST_F(Run, ReadsNoFurtherThanTheLimit) {
  std::string list;
  for (int i = 0; i < 1000; ++i) list += "1\n";
  writeList(list + "0\n");  // the 1001st numeral would be the only even one and the smallest
  const Classification result = runClassification(settings());
  EXPECT_EQ(result.tally.classified, 1000u);
  EXPECT_TRUE(result.list_goes_on);
  EXPECT_EQ(resultFile("przez2.txt"), "");
  // All values are equal, so the first numeral holds both extremes: a later equal one doesn't
  // displace it.
  EXPECT_EQ(resultFile("maxmin.txt"), maxminText("0", "0"));
}

TEST_F(Run, ClassifiesAShortListAsItIs) {
  writeList("11\n10\n");
  const Classification result = runClassification(settings());
  EXPECT_EQ(result.tally.classified, 2u);
  EXPECT_EQ(resultFile("przez2.txt"), resultLines({"10"}));
  EXPECT_EQ(resultFile("maxmin.txt"), maxminText("1", "0"));
}

TEST_F(Run, WritesNumeralsLongerThanABlockWholeWhereTheyBelong) {
  // Longer than three blocks, and no multiple of one, so each long numeral runs across several
  // block boundaries.
  const std::size_t huge = 3 * ListReader::kDefaultBlockSize + 5;
  const std::string odd = std::string(huge, '0') + "1";
  const std::string by_2 = std::string(huge, '1') + "10";
  std::string by_8 = std::string(huge, '0') + "1000";
  // The 'x' stands far before the last 32 digits, which alone give the value, so the numeral still
  // counts as 8.
  by_8[1] = 'x';
  writeList("11\n" + odd + "\n" + by_2 + " " + by_8 + "\n" + odd);
  RunSettings all = settings();
  all.limit.reset();
  const Classification result = runClassification(all);
  EXPECT_EQ(result.tally.classified, 5u);
  EXPECT_EQ(result.tally.longer_than_32, 4u);
  EXPECT_EQ(result.tally.holding_other_bytes, 1u);
  EXPECT_EQ(resultFile("przez2.txt"), resultLines({by_2, by_8}));
  EXPECT_EQ(resultFile("przez8.txt"), resultLines({by_8}));
  EXPECT_EQ(resultFile("maxmin.txt"), maxminText("2", "3"));  // values 3, 1, -2, 8, 1
  EXPECT_EQ(result.smallest.numeral.length, by_2.size());
  EXPECT_EQ(result.smallest.numeral.tail, by_2.substr(by_2.size() - NumeralExcerpt::kExcerptBytes));
  ASSERT_EQ(result.first_other_bytes.size(), 1u);
  EXPECT_EQ(result.first_other_bytes[0].place.line, 3u);
  EXPECT_EQ(result.first_other_bytes[0].place.column, by_2.size() + 3);  // after "by_2 0"
}

TEST(RunNames, ReadsAndWritesInAFolderWithANonAsciiName) {
  ScratchFolder folder;
  const std::filesystem::path place = folder.path() / std::filesystem::path(u8"zażółć gęślą");
  const std::filesystem::path list = place / std::filesystem::path(u8"liczby ąę.txt");
  writeFile(list, "0110 1 1000");
  RunSettings settings;
  // Copied byte by byte to keep the name in UTF-8, since string() would convert it to the
  // platform's own narrow encoding.
  const std::u8string list_name = list.u8string();
  settings.input = std::string(list_name.begin(), list_name.end());
  settings.output_folder = place;
  settings.limit.reset();
  runClassification(settings);
  EXPECT_EQ(readFile(place / "przez2.txt"), resultLines({"0110", "1000"}));
  EXPECT_EQ(readFile(place / "maxmin.txt"), maxminText("1", "2"));
}

}  // namespace
