/*
 * Tests the filling of placeholders, the English plural forms and the choice of language. No test
 * here sets a catalogue, so countOf() takes its fallback path and is expected to give English. The
 * language is chosen from values passed as arguments, so its cases need no change to the
 * environment.
 */
#include "text/translation.hpp"

#include <gtest/gtest.h>

namespace {

// Values are put in as they are: the one holding "%s" is not filled again. What can't be filled,
// such as "%d", a final "%" or a "%s" without a value, stays in the text.
TEST(Filled, PutsTheValuesWhereThePatternSays) {
  const struct {
    std::string pattern;
    std::initializer_list<std::string_view> values;
    std::string expected;
  } cases[] = {
      {"%s: %s", {"a.txt", "Brak dostępu"}, "a.txt: Brak dostępu"},
      {"%2$s, %1$s", {"first", "second"}, "second, first"},
      {"%1$s and %1$s", {"again"}, "again and again"},
      {"100%% of %s", {"them"}, "100% of them"},
      {"%s is %s", {"alone"}, "alone is %s"},  // a value missing: the placeholder stays
      {"a value with %s", {"%s in it"}, "a value with %s in it"},
      {"ends in %", {"x"}, "ends in %"},
      {"%d is not ours", {"x"}, "%d is not ours"},
  };
  for (const auto& c : cases) EXPECT_EQ(filled(c.pattern, c.values), c.expected) << c.pattern;
}

TEST(CountOf, GivesTheEnglishFormsWithoutACatalogue) {
  EXPECT_EQ(countOf("%s numeral", "%s numerals", 1), "1 numeral");
  EXPECT_EQ(countOf("%s numeral", "%s numerals", 0), "0 numerals");
  // The last six digits alone would be 1 and take the singular, so this guards the million that
  // pluralCount() adds.
  EXPECT_EQ(countOf("%s numeral", "%s numerals", 1000001), "1000001 numerals");
  // The largest 64-bit count must be printed in full, although the plural rule may be given a
  // smaller number.
  EXPECT_EQ(countOf("%s numeral", "%s numerals", 18446744073709551615u),
            "18446744073709551615 numerals");
}

// Some cases differ from the system's language on purpose, to show which setting wins: "de:en:pl"
// gives English on a Polish system with a Polish LANG, while "de:fr" names nothing known and
// leaves the choice to LANG.
TEST(LanguageToUse, ChoosesAsGettextDoes) {
  const struct {
    std::string what;
    // Null stands for an unset variable and "" for one set to nothing; both are passed over, and
    // the tables hold cases of each.
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::string_view system;
    std::string expected;
  } cases[] = {
      {"nothing set: the system's language", nullptr, nullptr, nullptr, nullptr, "pl", "pl"},
      {"nothing set, an English system", nullptr, nullptr, nullptr, nullptr, "en", ""},
      {"LANG", nullptr, nullptr, nullptr, "pl_PL.UTF-8", "en", "pl"},
      {"LANG=C on a Polish system", nullptr, nullptr, nullptr, "C", "pl", ""},
      {"LC_MESSAGES before LANG", nullptr, nullptr, "en_US.UTF-8", "pl_PL.UTF-8", "pl", ""},
      {"LC_ALL before both", nullptr, "pl_PL", "en_US", "en_US", "en", "pl"},
      {"empty ones are unset", nullptr, "", "", "pl_PL.UTF-8", "en", "pl"},
      {"LANGUAGE before them all", "pl", nullptr, nullptr, "en_US.UTF-8", "en", "pl"},
      {"LANGUAGE's first known entry", "de:en:pl", nullptr, nullptr, "pl_PL", "pl", ""},
      {"LANGUAGE ignored in the C locale", "pl", "C", nullptr, nullptr, "pl", ""},
      {"LANGUAGE with nothing known", "de:fr", nullptr, nullptr, "pl_PL", "en", "pl"},
      {"another language: English", nullptr, nullptr, nullptr, "de_DE.UTF-8", "pl", ""},
      {"a modifier", nullptr, nullptr, nullptr, "pl@euro", "en", "pl"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(languageToUse(c.language, c.lc_all, c.lc_messages, c.lang, c.system), c.expected)
        << c.what;
  }
}

}  // namespace
