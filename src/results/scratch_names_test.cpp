/*
 * Pins down the form of tokens and names as literal text, so that a change to the prefix, a suffix
 * or the token's length shows up here, and checks that parsing a record's name reverses making it.
 */
#include "results/scratch_names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ScratchNames, TokensAreSixteenHexDigitsAndDiffer) {
  std::set<std::string> tokens;
  for (int i = 0; i < 1000; ++i) {
    const std::string token = scratch_names::newToken();
    EXPECT_EQ(token.size(), 16u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    tokens.insert(token);
  }
  // The set drops duplicates, so a full count means that no token came twice; with 64 bits to a
  // token, a repeat by chance is very unlikely.
  EXPECT_EQ(tokens.size(), 1000u);
}

TEST(ScratchNames, NamesCarryTheProgramTheTokenAndTheResult) {
  EXPECT_EQ(scratch_names::recordName("0123456789abcdef").string(),
            ".klasyfikator-0123456789abcdef.record");
  EXPECT_EQ(scratch_names::temporaryName("0123456789abcdef", "przez2.txt").string(),
            ".klasyfikator-0123456789abcdef.przez2.txt.new");
  EXPECT_EQ(scratch_names::backupName("0123456789abcdef", "maxmin.txt").string(),
            ".klasyfikator-0123456789abcdef.maxmin.txt.old");
}

// The upper-case name has the right length, prefix and suffix, so it reaches the digit check and
// fails there; the names with 15 and 17 digits already fail on length.
TEST(ScratchNames, OnlyARecordsOwnNameGivesAToken) {
  const struct {
    std::string name;
    bool is_record;
  } cases[] = {
      {".klasyfikator-0123456789abcdef.record", true},
      {".klasyfikator-" + scratch_names::newToken() + ".record", true},
      {".klasyfikator-0123456789ABCDEF.record", false},  // not a name this program makes
      {".klasyfikator-0123456789abcde.record", false},
      {".klasyfikator-0123456789abcdef0.record", false},
      {".klasyfikator-0123456789abcdef.record~", false},
      {"klasyfikator-0123456789abcdef.record", false},
      {".klasyfikator-0123456789abcdef.przez2.txt.new", false},
      {"przez2.txt.old-2024-06-01", false},
      {"przez8.txt.tmp-1-0", false},
      {"maxmin.txt.done-99999-0", false},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> token = scratch_names::tokenOfRecord(c.name);
    EXPECT_EQ(token.has_value(), c.is_record) << c.name;
    if (token) {
      // Rebuilding the name from the token must give back the very name that was parsed.
      EXPECT_EQ(scratch_names::recordName(*token).string(), c.name);
    }
  }
}

}  // namespace
