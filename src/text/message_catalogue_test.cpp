/*
 * Builds small .mo files in memory and reads them back through MessageCatalogue, so the layout
 * written by moFile() and the one the reader expects are checked against each other. The tests
 * cover lookups and their fall back to English, files that must be refused, and the choice of
 * Polish plural forms. When the build names a compiled Polish catalogue, a last test reads that
 * one through the program's own translation functions.
 */
#include "text/message_catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "test_support.hpp"
#include "text/translation.hpp"

namespace {

using namespace std::string_literals;  // "a\0b"s keeps its NUL

// Returns a .mo file holding `messages` (msgid to msgstr; plural forms NUL-separated in both),
// laid out as msgfmt lays it out: header, the two tables, then the strings, each ending in NUL.
std::string moFile(const std::map<std::string, std::string>& messages) {
  const auto word = [](std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  const auto count = static_cast<std::uint32_t>(messages.size());
  std::string tables;
  std::string strings;
  // The strings start after the 28 bytes of header and two tables of 8 bytes for each message: at
  // 60 for two messages.
  std::uint32_t at = 28 + 16 * count;
  // The msgids are laid out first, then the msgstrs. The map gives the same sorted order both
  // times, so entry i of one table belongs to entry i of the other.
  for (const bool translations : {false, true}) {
    for (const auto& [original, translation] : messages) {
      const std::string& text = translations ? translation : original;
      // The length leaves out the closing NUL, but the offset must step over it.
      tables += word(static_cast<std::uint32_t>(text.size())) + word(at);
      strings += text + '\0';
      at += static_cast<std::uint32_t>(text.size()) + 1;
    }
  }
  // The words are the magic number, revision 0, the count, the offsets of the two tables, and an
  // empty hash table's size and offset.
  return word(0x950412de) + word(0) + word(count) + word(28) + word(28 + 8 * count) + word(0) +
         word(0) + tables + strings;
}

// Has spaces in its plural expression, which the reader must drop before it compares the rule.
const std::string kPolishHeader =
    "Content-Type: text/plain; charset=UTF-8\n"
    "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
    "n%100>=20) ? 1 : 2);\n";

TEST(MessageCatalogue, FindsEachMessageOrGivesTheEnglish) {
  const std::string mo = moFile({{"", kPolishHeader},
                                 {"standard input", "standardowe wejście"},
                                 {"%s file\0%s files"s, "%s plik\0%s pliki\0%s plików"s},
                                 {"untranslated", ""}});
  // The catalogue keeps views into `mo`, so the string has a name and outlives it.
  const MessageCatalogue catalogue(mo);
  EXPECT_EQ(catalogue.find("standard input"), "standardowe wejście");
  EXPECT_EQ(catalogue.find("not in it"), "not in it");
  // An empty msgstr counts as no translation.
  EXPECT_EQ(catalogue.find("untranslated"), "untranslated");
  EXPECT_EQ(catalogue.findPlural("%s file", "%s files", 3), "%s pliki");
  EXPECT_EQ(catalogue.findPlural("%s dog", "%s dogs", 3), "%s dogs");
  EXPECT_EQ(catalogue.findPlural("%s dog", "%s dogs", 1), "%s dog");
}

TEST(MessageCatalogue, RefusesWhatIsNotACatalogueItCanRead) {
  // Losing 6 bytes takes away "b", two NULs and the last three bytes of the header, so the
  // header's entry reaches beyond the end.
  const std::string whole = moFile({{"", kPolishHeader}, {"a", "b"}});
  const struct {
    std::string what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another file", "# not a catalogue at all, but long enough"},
      {"cut short", whole.substr(0, whole.size() - 6)},
      {"an unknown plural rule",
       moFile({{"", "Plural-Forms: nplurals=2; plural=(n > 1);\n"}, {"a", "b"}})},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(MessageCatalogue{c.bytes}, std::invalid_argument) << c.what;
  }
}

// The plural forms of Polish: 1 liczba; 2, 3, 4, 22, 104 liczby; 5-21, 25, 112 liczb.
TEST(MessageCatalogue, ChoosesPolishPluralFormsByTheNumbersLastDigits) {
  // The header is needed here: without it the reader would keep the rule with two forms, and
  // "liczb" would not be chosen.
  const std::string mo = moFile(
      {{"", kPolishHeader}, {"%s numeral\0%s numerals"s, "%s liczba\0%s liczby\0%s liczb"s}});
  const MessageCatalogue catalogue(mo);
  // The last two counts are 2^32 + 2 and 2^32 + 6. Cut to 32 bits they would be 2 and 6 and get
  // each other's form, so they show that the whole number is used.
  const std::map<std::uint64_t, std::string> cases = {
      {0, "liczb"},        {1, "liczba"},          {2, "liczby"},           {4, "liczby"},
      {5, "liczb"},        {11, "liczb"},          {12, "liczb"},           {14, "liczb"},
      {21, "liczb"},       {22, "liczby"},         {104, "liczby"},         {112, "liczb"},
      {1000, "liczb"},     {1001, "liczb"},        {1002, "liczby"},        {1000001, "liczb"},
      {1000002, "liczby"}, {4294967298u, "liczb"}, {4294967302u, "liczby"},
  };
  for (const auto& [count, form] : cases) {
    EXPECT_EQ(catalogue.findPlural("%s numeral", "%s numerals", count), "%s " + form) << count;
  }
}

#ifdef KLASYFIKATOR_POLISH_CATALOGUE
// The catalogue that the build made of po/pl.po, read as the Windows program reads it.
TEST(PolishCatalogue, TranslatesTheProgramsMessages) {
  const std::string mo = testing_support::readFile(KLASYFIKATOR_POLISH_CATALOGUE);
  const MessageCatalogue catalogue(mo);
  // Sets a pointer shared by the whole program, which is why the test sets it back to null before
  // `catalogue` goes out of scope.
  useCatalogue(&catalogue);
  EXPECT_STREQ(_("standard input"), "standardowe wejście");
  EXPECT_EQ(countOf("%s numeral of even value", "%s numerals of even value", 22),
            "22 liczby o wartości parzystej");
  EXPECT_EQ(filled(_("the %s numeral (position %s) holds '%s'"), {"3.", "2", "x"}),
            "3. liczba (pozycja 2) zawiera znak „x”");
  useCatalogue(nullptr);
  EXPECT_STREQ(_("standard input"), "standard input");
}
#endif

}  // namespace
