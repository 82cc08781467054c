/*
 * Drives ListChecks with hand-made classifications, so each test picks the counts and other bytes
 * it needs without running a classification. afterStretch() is called as a run would after each
 * stretch of the list, with totals that grow from call to call, and atEnd() once the list has
 * ended. Warnings come back as strings, while what ends a run is thrown as a FileError, which
 * errorOf() turns into text to compare.
 */
#include "run/list_checks.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "memory_streams.hpp"
#include "platform/file_error.hpp"

namespace {

Classification classifiedWithOtherBytes(std::uint64_t count, std::size_t holding_other_bytes) {
  Classification result;
  result.tally.classified = count;
  for (std::size_t i = 0; i < holding_other_bytes; ++i) {
    result.first_other_bytes.push_back({"x", i, {1, 2 * i + 1}});
  }
  return result;
}

// Returns the error that `check` throws, or "" when it throws none.
template <typename Check>
std::string errorOf(const Check& check) {
  try {
    check();
  } catch (const FileError& error) {
    return error.what();
  }
  return "";
}

TEST(ListChecks, TellEachNumeralHoldingOtherBytesOnceAsItIsMet) {
  RunSettings settings;
  settings.input = "list.txt";
  StringSource bytes("1x 0x");
  ListText text(bytes);
  ListChecks checks(settings);
  // Totals so far, not additions: the five calls must return 0, 1, 0, 2 and 0 warnings, and a
  // repeated total must bring none.
  const std::size_t met_by_stretch[] = {0, 1, 1, 3, 3};
  std::size_t told = 0;
  for (const std::size_t met : met_by_stretch) {
    const std::vector<std::string> warnings =
        checks.afterStretch(classifiedWithOtherBytes(met, met), text);
    ASSERT_EQ(warnings.size(), met - told) << "after " << told;
    for (const std::string& warning : warnings) {
      EXPECT_EQ(warning.rfind("list.txt:1:" + std::to_string(2 * told++ + 1) + ": warning:", 0), 0u)
          << warning;
    }
  }
}

TEST(ListChecks, StopAStrictRunAtTheFirstOtherByteWithItsPlace) {
  RunSettings settings;
  settings.input = "list.txt";
  settings.strict = true;
  StringSource bytes("1x");
  ListText text(bytes);
  ListChecks checks(settings);
  EXPECT_EQ(errorOf([&] { checks.afterStretch(classifiedWithOtherBytes(4, 0), text); }), "");
  // Two numerals hold other bytes here, yet the error names just the first, at column 1.
  EXPECT_EQ(errorOf([&] { checks.afterStretch(classifiedWithOtherBytes(5, 2), text); }),
            "list.txt:1:1: the 1st numeral (position 0) holds 'x', which is not a binary digit; "
            "no file was changed");
}

TEST(ListChecks, StopARunOverUtf16WithoutAMark) {
  RunSettings settings;
  settings.input = "list.txt";
  // The literal is split so that "\0" and the digit 0 after it don't merge into one octal escape,
  // and the length is given because a string made from a bare literal would end at the first NUL.
  const std::string utf16 = std::string(
      "1\0 \0"
      "0\0\n\0",
      8);
  StringSource bytes(utf16);
  ListText text(bytes);
  char buffer[64];
  text.read(buffer, sizeof buffer);
  EXPECT_NE(errorOf([&] {
              ListChecks(settings).afterStretch(Classification(), text);
            }).find("list.txt: every other byte of the list is NUL"),
            std::string::npos);
}

TEST(ListChecks, FailAtTheEndOnlyAnEmptyListOrAShortOneThatAStrictRunForbids) {
  // An empty list fails with the same words whether strict or not, even when a limit is set; a
  // count below the limit fails in a strict run alone.
  const struct {
    std::uint64_t classified;
    bool strict;
    std::optional<std::uint64_t> limit;
    std::string error;
  } cases[] = {
      {0, false, std::nullopt, "list.txt: no numerals in the list"},
      {0, true, 5, "list.txt: no numerals in the list"},
      {4, false, 5, ""},
      {4, true, 5, "list.txt: found 4 of the 5 numerals expected; no file was changed"},
      {5, true, 5, ""},
      {4, true, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    RunSettings settings;
    settings.input = "list.txt";
    settings.strict = c.strict;
    settings.limit = c.limit;
    EXPECT_EQ(
        errorOf([&] { ListChecks(settings).atEnd(classifiedWithOtherBytes(c.classified, 0)); }),
        c.error)
        << c.classified << " of " << c.limit.value_or(0) << (c.strict ? ", strict" : "");
  }
}

}  // namespace
