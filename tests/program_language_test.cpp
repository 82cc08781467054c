// Starts the built program in Polish and in English, the language chosen as gettext chooses it,
// and checks that each says the same in its own words, with the same figures.
#include <gtest/gtest.h>

#include <bitset>

#include <clocale>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "test_support.hpp"
#include "text/display_text.hpp"

namespace {

using testing_support::EnvironmentSetting;
using testing_support::Invocation;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::writeFile;

#ifdef _WIN32
// Under Wine, LC_ALL would change the code page of the names that Wine passes on.
constexpr const char* kLanguageVariable = "LC_MESSAGES";
const std::string kNoSuchFile = "Nie ma takiego pliku ani folderu";  // the program's catalogue
#else
constexpr const char* kLanguageVariable = "LC_ALL";
const std::string kNoSuchFile = "Nie ma takiego pliku ani katalogu";  // the C library's
#endif

constexpr const char* kPolish = "pl_PL.UTF-8";
constexpr const char* kEnglish = "C";

class ProgramLanguage : public testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    // The C library speaks only the languages whose locales are made: the build makes them
    // where the machine has their sources.
    if (std::setlocale(LC_ALL, kPolish) == nullptr) {
      GTEST_SKIP() << "needs the locale pl_PL.UTF-8, which the build makes from the C library's "
                      "sources (Debian's locales)";
    }
    std::setlocale(LC_ALL, "C");
#endif
  }

  // Runs the program in `folder` with `arguments`, its messages in `language`.
  static Invocation runIn(const char* language, const ScratchFolder& folder,
                          const std::string& arguments) {
    const EnvironmentSetting setting(kLanguageVariable, language);
    return runProgram(folder, arguments);
  }
};

TEST_F(ProgramLanguage, SpeaksPolishWhereTheLocaleIsPolishAndEnglishElsewhere) {
  ScratchFolder folder;
  const struct {
    std::string arguments;
    int status;
    std::string english;  // the start of its messages, or of its output when it has none
    std::string polish;
  } cases[] = {
      {"--help", 0, "Usage: klasyfikator [OPTION]... [LIST]\n  or:  klasyfikator --check=DIR...",
       "Użycie: klasyfikator [OPCJA]... [LISTA]\n  albo: klasyfikator --check=FOLDER..."},
      {"--version", 0, "klasyfikator " KLASYFIKATOR_VERSION "\nCopyright (C) 2026 the",
       "klasyfikator " KLASYFIKATOR_VERSION "\nCopyright (C) 2026 twórcy"},
      {"--sumary", 2,
       "klasyfikator: unrecognized option '--sumary'\n"
       "Try 'klasyfikator --help' for more information.\n",
       "klasyfikator: nieznana opcja „--sumary”\n"
       "Napisz „klasyfikator --help”, aby dowiedzieć się więcej.\n"},
      {"-o nie_ma", 1,
       "klasyfikator: nie_ma: can't open the output folder: " + platform::describeError(ENOENT) +
           "\n",
       "klasyfikator: nie_ma: nie można otworzyć folderu wyników: " + kNoSuchFile + "\n"},
      {"-n 0", 2,
       "klasyfikator: invalid value for -n: '0' (expected a whole number from 1 to "
       "18446744073709551615)\n",
       "klasyfikator: nieprawidłowa wartość opcji -n: „0” (oczekiwano liczby całkowitej od 1 do "
       "18446744073709551615)\n"},
  };
  for (const auto& c : cases) {
    const Invocation english = runIn(kEnglish, folder, c.arguments);
    const Invocation polish = runIn(kPolish, folder, c.arguments);
    EXPECT_EQ(english.status, c.status) << c.arguments;
    EXPECT_EQ(polish.status, c.status) << c.arguments;
    const auto said = [](const Invocation& run) { return run.err.empty() ? run.out : run.err; };
    EXPECT_EQ(said(english).substr(0, c.english.size()), c.english) << c.arguments;
    EXPECT_EQ(said(polish).substr(0, c.polish.size()), c.polish) << c.arguments;
  }
}

// The help fits in 80 columns in Polish too, each letter counted as one.
TEST_F(ProgramLanguage, PolishHelpFitsIn80Columns) {
  ScratchFolder folder;
  const std::string help = runIn(kPolish, folder, "--help").out;
  ASSERT_EQ(help.rfind("Użycie", 0), 0u) << help;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(characterCount(line), 80u) << line;
  }
}

// A check's report in both languages, its counts in the forms each gives them.
TEST_F(ProgramLanguage, TellsACheckInBothLanguages) {
  ScratchFolder folder;
  std::string list;
  for (int i = 1; i <= 20; ++i) list += std::bitset<6>(2 * i).to_string() + "\n";
  writeFile(folder / "lista.txt", list);
  std::filesystem::create_directory(folder / "a");
  ASSERT_EQ(runProgram(folder, "-o a lista.txt").status, 0);
  const std::string line_end(platform::kLineEnd);
  const std::size_t line = 6 + line_end.size();
  std::string przez2 = readFile(folder / "a" / "przez2.txt");
  przez2.erase(2 * line, 5 * line);  // its lines 3 to 7
  writeFile(folder / "a" / "przez2.txt", przez2);
  std::string przez8;
  for (const char* numeral : {"001001", "010000", "011000", "100000", "101000"}) {
    przez8 += numeral + line_end;
  }
  writeFile(folder / "a" / "przez8.txt", przez8);
  writeFile(folder / "a" / "maxmin.txt", "0" + line_end + "19" + line_end + "7" + line_end + "8");
  const std::string english =
      "a:\n"
      "  przez2.txt: line 3: expected 000110, which is missing (5 lines missing)\n"
      "  przez8.txt: line 1: expected 001000, found 001001 (1 line changed)\n"
      "  maxmin.txt: line 3: an extra line, 7 (2 extra lines)\n"
      "Folders that agree: 0 of 1\n";
  const std::string polish =
      "a:\n"
      "  przez2.txt: wiersz 3: brakuje 000110 (5 brakujących wierszy)\n"
      "  przez8.txt: wiersz 1: powinno być 001000, jest 001001 (1 zmieniony wiersz)\n"
      "  maxmin.txt: wiersz 3: zbędny wiersz 7 (2 zbędne wiersze)\n"
      "Zgodne foldery: 0 z 1\n";
  EXPECT_EQ(runIn(kEnglish, folder, "--check=a lista.txt").out, english);
  EXPECT_EQ(runIn(kPolish, folder, "--check=a lista.txt").out, polish);
}

// Returns the figures of `text`, in order: the numbers that end a line or come before ": ", as
// values, positions and places do (a label's digits, as in "more 0s", are not figures).
std::vector<std::string> figuresOf(const std::string& text) {
  std::vector<std::string> figures;
  const std::regex figure("(-?[0-9]+)(?=\n|: )");
  for (auto found = std::sregex_iterator(text.begin(), text.end(), figure);
       found != std::sregex_iterator(); ++found) {
    figures.push_back(found->str());
  }
  return figures;
}

TEST_F(ProgramLanguage, TranslatesTheSummarysLabelsButNotItsFigures) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", "101\n1x0\n1000\n0000000000000000000000000000000000001\n-7\n");
  const Invocation english = runIn(kEnglish, folder, "-a -s lista.txt");
  const Invocation polish = runIn(kPolish, folder, "-a -s lista.txt");
  EXPECT_EQ(english.out.substr(0, 20), "numerals classified ");
  EXPECT_EQ(polish.out.substr(0, 22), "sklasyfikowane liczby ");
  EXPECT_EQ(figuresOf(polish.out), figuresOf(english.out));
  EXPECT_GE(figuresOf(polish.out).size(), 10u);  // eight figures, two positions
  EXPECT_EQ(figuresOf(polish.err), figuresOf(english.err));
  // The values stand in the same column in both, the Polish letters counted as one each.
  EXPECT_EQ(polish.out.find('\n'), english.out.find('\n'));
  // JSON is for scripts: the same in every language.
  EXPECT_EQ(runIn(kPolish, folder, "-a --json lista.txt").out,
            runIn(kEnglish, folder, "-a --json lista.txt").out);
}

TEST_F(ProgramLanguage, CountsTakeTheFormsThatPolishGivesThem) {
  const struct {
    int more;  // numerals holding other bytes beyond the 10 that are noted one by one
    std::string english;
    std::string polish;
  } cases[] = {
      {1, "1 more numeral holds", "jeszcze 1 liczba zawiera"},
      {2, "2 more numerals hold", "jeszcze 2 liczby zawierają"},
      {5, "5 more numerals hold", "jeszcze 5 liczb zawiera"},
      {12, "12 more numerals hold", "jeszcze 12 liczb zawiera"},
      {22, "22 more numerals hold", "jeszcze 22 liczby zawierają"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    std::string list;
    for (int i = 0; i < 10 + c.more; ++i) list += "1x\n";
    writeFile(folder / "lista.txt", list);
    EXPECT_NE(runIn(kEnglish, folder, "-a lista.txt").err.find(": warning: " + c.english),
              std::string::npos)
        << c.more;
    EXPECT_NE(runIn(kPolish, folder, "-a lista.txt").err.find(": ostrzeżenie: " + c.polish),
              std::string::npos)
        << c.more;
  }
}

TEST_F(ProgramLanguage, ShowsLettersAsLettersWhereTheTerminalTakesUtf8) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt",
            "1ą0 1\x1b"
            "0 1\xff"
            "0\n");
  const struct {
    const char* locale;
    std::string letter;            // as the warning shows it
    std::string numeral;           // as the summary shows it
    std::string opening, closing;  // the language's quotation marks
  } cases[] = {
#ifndef _WIN32
      // Bytes beyond ASCII escaped, as the terminal may show them wrong.
      {"C", "\\xc4", "1\\xc4\\x850", "'", "'"},
      {"C.UTF-8", "ą", "1ą0", "'", "'"},
#endif
      {kPolish, "ą", "1ą0", "„", "”"},  // on Windows always: the console gets UTF-16
  };
  for (const auto& c : cases) {
    const std::string said = runIn(c.locale, folder, "-a -q -s lista.txt").out +
                             runIn(c.locale, folder, "-a lista.txt").err;
    const auto quoted = [&](const std::string& text) { return c.opening + text + c.closing; };
    EXPECT_NE(said.find(quoted(c.letter)), std::string::npos) << c.locale << ":\n" << said;
    EXPECT_NE(said.find(quoted("\\x1b")), std::string::npos) << c.locale;
    EXPECT_NE(said.find(quoted("\\xff")), std::string::npos) << c.locale;
    EXPECT_NE(said.find(": " + c.numeral + "\n"), std::string::npos) << c.locale << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << c.locale;  // no byte of a terminal's
  }
}

TEST_F(ProgramLanguage, PolishMessagesHoldNoEnglishSentence) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", "101\n1x0\n1000\n");
  writeFile(folder / "Dane_PR2" / "dluga.txt", std::string(2000, '1') + "\n");
  const char* const invocations[] = {
      "--help",
      "--version",
      "--sumary",
      "-n 0",
      "-n x",
      "-i a.txt b.txt",
      "--count",
      "-x",
      "-o ''",
      "-o nie_ma",
      "lista.txt",
      "-s lista.txt",
      "-n 2 lista.txt",
      "--strict lista.txt",
      "--strict -n 2 Dane_PR2/dluga.txt",
      "-a -c lista.txt",
      "nie_ma.txt",
      "",
  };
  // Words that only an English sentence of the program's holds, as whole words (a Polish word
  // such as "listę" begins with one).
  const std::regex english(
      "(^|[\\s('])(the|an|of|and|with|is|was|not|no|in|for|can't|more|numerals?|warning|note|"
      "value|list|file|name|option|holds?|found|expected|invalid|unrecognized|requires|print|"
      "exit|run|written|Usage|Try)(?=[\\s,.;:')]|$)");
  for (const char* arguments : invocations) {
    const Invocation run = runIn(kPolish, folder, arguments);
    const std::string said = run.out + run.err;
    EXPECT_FALSE(said.empty()) << arguments;
    std::smatch found;
    EXPECT_FALSE(std::regex_search(said, found, english))
        << arguments << ": '" << found.str() << "' in:\n"
        << said;
  }
}

}  // namespace
