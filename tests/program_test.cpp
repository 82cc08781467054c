// Starts the built program in fresh working folders and checks what a user sees: the files it
// leaves, what it prints and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "json_reader.hpp"
#include "program_runner.hpp"
#include "scan/scan_paths.hpp"
#include "test_support.hpp"

namespace {

// What every refused -n says of the values it takes.
const std::string kCountRange = " (expected a whole number from 1 to 18446744073709551615)";

using testing_support::maxminText;
using testing_support::readFile;
using testing_support::resultLines;
using testing_support::ScratchFolder;
using testing_support::writeFile;

using testing_support::aboutTheDefaultList;
using testing_support::expectOldResults;
using testing_support::Invocation;
using testing_support::listOf;
using testing_support::runProgram;
using testing_support::writeOldResults;

// Each row runs over result files left from before, so a file the program failed to replace shows
// up as a mismatch. The exit status is 0 in every row: without --strict, a list longer or shorter
// than the count draws at most a message.
TEST(Program, ReadsAsManyNumeralsAsAskedAndSaysWhenTheListDiffers) {
  // In the first row the numerals up to 1000 number 1 + 1 + 997 + 1 = 1000, so the closing 0 is
  // the 1001st. Had it been classified, it would stand in both przez files and its position, 1000,
  // would be that of the smallest value.
  const std::string kNote = aboutTheDefaultList(
      ": note: classified the first 1000 numerals only; the list holds more (--all classifies "
      "every one)\n");
  const std::string kHow = "; --all classifies every numeral, -n N sets how many\n";
  const struct {
    std::string arguments;
    std::string list;
    // What is printed depends on where the count came from. The default of 1000 draws a note when
    // the list differs either way, -n draws a warning when the list is too short, and --all draws
    // nothing. With -n2 and four numerals there is no message, since the two asked for were found.
    std::string err;
    // Numerals of even value, in list order and spelled as in the list: 0110 keeps its leading
    // zero.
    std::string przez2;
    // Numerals whose value divides by 8. Zero counts, so 10 11 0 1000 gives 0 and 1000.
    std::string przez8;
    // Positions, counted from 0, of the smallest and then the largest value; the first of equal
    // values wins. For 999 times 101 followed by 10, the smallest is at 999 and the largest at 0,
    // though 998 more numerals equal it.
    std::string maxmin;
  } cases[] = {
      {"", "1\r\n0110\r\n" + listOf(997, "11") + "1000\n0\n", kNote, resultLines({"0110", "1000"}),
       resultLines({"1000"}), maxminText("0", "999")},
      {"", listOf(999, "101") + "10", "", resultLines({"10"}), "", maxminText("999", "0")},
      {"", "11 10 1",
       aboutTheDefaultList(": note: the list holds only 3 numerals, fewer than the default 1000; "
                           "all were classified\n"),
       resultLines({"10"}), "", maxminText("2", "0")},
      {"-n2", "10 11 0 100", "", resultLines({"10"}), "", maxminText("0", "1")},
      {"-n 5", "10 11 0 1000",
       aboutTheDefaultList(": warning: found 4 of the 5 numerals expected") + kHow,
       resultLines({"10", "0", "1000"}), resultLines({"0", "1000"}), maxminText("2", "3")},
      {"--all", listOf(1500, "1") + "0", "", resultLines({"0"}), resultLines({"0"}),
       maxminText("1500", "0")},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeOldResults(folder);
    writeFile(folder / "Dane_PR2" / "liczby.txt", c.list);
    const Invocation run = runProgram(folder, c.arguments);
    // The list is cut to 20 characters because some rows hold a thousand numerals or more, which
    // would bury the message of a failed check.
    const std::string shown = c.arguments + " on " + c.list.substr(0, 20);
    EXPECT_EQ(run.status, 0) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    EXPECT_EQ(readFile(folder / "przez2.txt"), c.przez2) << shown;
    EXPECT_EQ(readFile(folder / "przez8.txt"), c.przez8) << shown;
    EXPECT_EQ(readFile(folder / "maxmin.txt"), c.maxmin) << shown;
  }
}

// The list has bare LF line ends on both platforms, so a CR expected on Windows can come only from
// how the program writes. Neither platform gets a line end after the second position in
// maxmin.txt. The values are 3 and 2, hence positions 1 and 0.
TEST(Program, WritesTheTextLineEndsOfItsPlatform) {
  ScratchFolder folder;
  writeFile(folder / "Dane_PR2" / "liczby.txt", "11\n10\n");
  EXPECT_EQ(runProgram(folder, "").status, 0);
#ifdef _WIN32
  EXPECT_EQ(readFile(folder / "przez2.txt"), "10\r\n");
  EXPECT_EQ(readFile(folder / "maxmin.txt"), "1\r\n0");
#else
  EXPECT_EQ(readFile(folder / "przez2.txt"), "10\n");
  EXPECT_EQ(readFile(folder / "maxmin.txt"), "1\n0");
#endif
}

}  // namespace

namespace {

TEST(ProgramOptions, ReadTheNamedListAndWriteToTheNamedFolder) {
  ScratchFolder folder;
  // The folder holds no default list, so results can come only from the file named by --input.
  writeFile(folder / "lists" / "mine.txt", "101 100 1000 0111");
  std::filesystem::create_directory(folder / "out");
  const Invocation run = runProgram(folder, "--input=lists/mine.txt -o out");
  EXPECT_EQ(run.status, 0);
  // The message names the list just as the command line gave it, not as a full path.
  EXPECT_EQ(run.err,
            "klasyfikator: lists/mine.txt: note: the list holds only 4 numerals, fewer than the "
            "default 1000; all were classified\n");
  EXPECT_EQ(readFile(folder / "out" / "przez2.txt"), resultLines({"100", "1000"}));
  EXPECT_EQ(readFile(folder / "out" / "przez8.txt"), resultLines({"1000"}));
  // The values are 5, 4, 8 and 7, so the smallest is at position 1 and the largest at 2.
  EXPECT_EQ(readFile(folder / "out" / "maxmin.txt"), maxminText("1", "2"));
  EXPECT_FALSE(std::filesystem::exists(folder / "przez2.txt"));
}

TEST(ProgramOptions, TakeTheListAsAnOperandAndOptionsByAbbreviation) {
  ScratchFolder folder;
  writeFile(folder / "mine.txt", "10 11 0 1000");
  // The long options are cut to prefixes that still fit one option each; compare --s below, which
  // fits three. A count of 3 stops before 1000, so przez2.txt must end with 0.
  const Invocation run = runProgram(folder, "mine.txt --cou 3 --qu");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(folder / "przez2.txt"), resultLines({"10", "0"}));
  // The -- ends the options, and the lone - after it is an operand standing for standard input,
  // which is fed from the third argument. No default list exists here to be read in its place.
  const Invocation piped = runProgram(folder, "--sum -- -", "1 10 11");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("numerals classified"), std::string::npos) << piped.out;
}

TEST(ProgramOptions, ReadStandardInput) {
  ScratchFolder folder;
  // The count equals the number of numerals, so no note about the default 1000 can spoil the check
  // for silence. The CR of each line end must pass as whitespace, or 110 would be reported for
  // holding a foreign byte.
  const Invocation run = runProgram(folder, "-i - -n 3", "11\r\n110\r\n1\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(readFile(folder / "przez2.txt"), resultLines({"110"}));
  EXPECT_EQ(readFile(folder / "maxmin.txt"), maxminText("2", "1"));
}

TEST(ProgramOptions, SummaryReportsTheFiguresOnStandardOutput) {
  ScratchFolder folder;
  // The values are 0, 8, -1, 7 and 1: thirty-two 1s read as a signed 32-bit number give -1. 0 and
  // 8 are both the even values and the multiples of 8. More 0s than 1s stand in 0, 1000 and the
  // last numeral, whose 46 digits also make it the one longer than 32.
  writeFile(folder / "Dane_PR2" / "liczby.txt",
            "0 1000 " + std::string(32, '1') + " 0111 " + std::string(45, '0') + "1");
  const Invocation run = runProgram(folder, "--summary --all");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "numerals classified                                5\n"
            "even value                                         2\n"
            "value divisible by 8                               2\n"
            "smallest value                                    -1\n"
            "  at position 2: 11111111111111111111111111111111\n"
            "largest value                                      8\n"
            "  at position 1: 1000\n"
            "more 0s than other characters                      3\n"
            "holding bytes other than 0 and 1                   0\n"
            "longer than 32 digits                              1\n");
}

TEST(ProgramOptions, HelpAndVersionPrintAndWriteNothing) {
  ScratchFolder folder;
  const Invocation help = runProgram(folder, "--help");
  EXPECT_EQ(help.status, 0);
  // rfind with a start of 0 can match only at the beginning, so a result of 0 means the output
  // starts with this text.
  EXPECT_EQ(help.out.rfind("Usage: klasyfikator [OPTION]... [LIST]\n", 0), 0u);
  EXPECT_NE(help.out.find("  -a, --all "), std::string::npos);
  EXPECT_NE(help.out.find("\nFull documentation: "), std::string::npos);
  const Invocation version = runProgram(folder, "-V");
  EXPECT_EQ(version.status, 0);
  // KLASYFIKATOR_VERSION has to be a string literal, since it is joined with its neighbours at
  // compile time.
  EXPECT_EQ(version.out, "klasyfikator " KLASYFIKATOR_VERSION
                         "\n"
                         "Copyright (C) 2026 the klasyfikator developers.\n"
                         "License MIT: <https://opensource.org/license/mit>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(help.err + version.err, "");
  // An empty listing shows that neither run left a result file or anything else in the folder.
  EXPECT_EQ(folder.listing(), "");
}

TEST(ProgramOptions, UsageErrorsExitWith2BeforeReadingOrWriting) {
  const struct {
    std::string arguments;
    // The text between the program's name and the hint about --help. The largest count accepted is
    // 2^64 - 1, so twenty 9s are refused, and -3 is taken as the value of -n, not as another
    // option.
    std::string problem;
  } cases[] = {
      {"--bogus", "unrecognized option '--bogus'"},
      {"-n 0", "invalid value for -n: '0'" + kCountRange},
      {"-n -3", "invalid value for -n: '-3'" + kCountRange},
      {"-n 5 -a", "--count and --all can't be given together"},
      {"-o", "option requires an argument -- 'o'"},
      {"--input", "option '--input' requires an argument"},
      {"-n 99999999999999999999", "invalid value for -n: '99999999999999999999'" + kCountRange},
      {"one two", "extra operand 'two'"},
      {"--s", "option '--s' is ambiguous; possibilities: '--summary' '--strict' '--sync'"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeOldResults(folder);
    // A readable list stands ready, so the arguments alone can be the cause of the failure.
    writeFile(folder / "Dane_PR2" / "liczby.txt", "1 10");
    const Invocation run = runProgram(folder, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(run.err,
              "klasyfikator: " + c.problem + "\nTry 'klasyfikator --help' for more information.\n");
    // The old results must survive, which shows the arguments are judged before any output file is
    // touched.
    expectOldResults(folder);
  }
}

TEST(ProgramLists, AUtf16ListGivesTheResultsOfItsUtf8Text) {
  // The numeral 1x0 draws a warning with its line and column. Comparing the messages too therefore
  // requires UTF-16 places to be counted in characters of the text, not in the bytes of the file.
  const std::string utf8 = "10 11\r\n1000\r\n\t1x0 0110\r\n" + listOf(3000, "1011000");
  std::map<std::string, std::string> found;  // the encoding's name to its results
  for (const std::string encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
    std::string list = utf8;
    if (encoding != "UTF-8") {  // ASCII text: each byte a code unit
      const bool little = encoding == "UTF-16LE";
      // The byte-order mark comes first and tells the two byte orders apart: FF FE for
      // little-endian, FE FF for big-endian.
      list = little ? "\xff\xfe" : "\xfe\xff";
      for (const char byte : utf8) {
        // The braces build a string of exactly these two characters; parentheses would choose the
        // constructor taking a repeat count and a character. For the digit 1, little-endian gives
        // 31 00 and big-endian 00 31.
        list += little ? std::string{byte, '\0'} : std::string{'\0', byte};
      }
    }
    ScratchFolder folder;
    // The file has the same name in all three runs, so messages that quote it can be compared as
    // they are.
    writeFile(folder / "list.txt", list);
    const Invocation run = runProgram(folder, "-a -s list.txt");
    EXPECT_EQ(run.status, 0) << encoding << ": " << run.err;
    found[encoding] = run.out + "|" + run.err + "|" + readFile(folder / "przez2.txt") + "|" +
                      readFile(folder / "przez8.txt") + "|" + readFile(folder / "maxmin.txt");
  }
  // The UTF-8 run is the yardstick: its own output is not checked here against a fixed text, only
  // its exit status.
  EXPECT_EQ(found["UTF-16LE"], found["UTF-8"]);
  EXPECT_EQ(found["UTF-16BE"], found["UTF-8"]);
}

// A folder where the list should be is told as a folder, on Windows as on Linux.
TEST(ProgramLists, AFolderNamedAsTheListIsToldAsAFolder) {
  // A folder by this name can be found but not read as a list, so the message has to differ from
  // the one for a missing file.
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "list.txt");
  const Invocation run = runProgram(folder, "list.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "klasyfikator: list.txt: Is a directory\n");
}

// Read byte by byte, its numerals would be nonsense: it is refused, with what to do, and the
// results stay as they were.
TEST(ProgramLists, AUtf16ListWithoutItsMarkIsRefusedWithAdviceAndChangesNothing) {
  ScratchFolder folder;
  writeOldResults(folder);
  // Seven characters of two bytes each make the length of 14, which must be given because a plain
  // literal would end at its first NUL. The literal is split after \0 where a digit follows, as \0
  // and a following 0 or 1 would otherwise merge into one octal escape.
  writeFile(folder / "list.txt", std::string("1\0\r\0\n\0"
                                             "1\0"
                                             "0\0\r\0\n\0",
                                             14));
  const Invocation run = runProgram(folder, "-a -s list.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "klasyfikator: list.txt: every other byte of the list is NUL, as in UTF-16 saved "
            "without a byte-order mark, whose text this program can't read; no file was changed: "
            "save the list as UTF-8, or as UTF-16 with the mark (Notepad: \"Unicode\")\n");
  EXPECT_EQ(run.out, "");
  expectOldResults(folder);
  // The listing also shows that a refused run leaves no extra file beside the results.
  EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ");
}

#ifdef __linux__
// Runs the shell command `command` on a pseudo-terminal of its own (script(1)); returns what the
// terminal showed, its line ends as the terminal turns them.
std::string shownOnATerminal(const std::string& command) {
  // The capture lives in a folder of its own, so it can't mix with the files of the run being
  // watched.
  const ScratchFolder captures;
  const std::string shown = (captures / "shown").string();
  // With -e, script passes on the exit status of the command, so the check below covers the
  // program as well. The command is wrapped in double quotes and therefore must hold none itself;
  // the single quotes of the callers pass through.
  const int status = std::system(("script -qec \"" + command + "\" /dev/null > " + shown).c_str());
  EXPECT_EQ(status, 0) << command;
  return readFile(shown);
}

TEST(ProgramProgress, ShowsOnATerminalWhenARunTakesLongAndIsGoneAtItsEnd) {
  const ScratchFolder folder;
  std::string program = testing_support::kProgram.string();
  // When an emulator is set, it has to come first on the command line, with the program as its
  // argument.
  if (!testing_support::kEmulator.empty()) {
    program = std::string(testing_support::kEmulator) + " " + program;
  }
  // A list that comes down a pipe slowly: its second part after 2.5 seconds.
  const std::string slow_list = "(printf '1 0 '; sleep 2.5; printf '1 0 1\\n') | ";
  // The line, shown anew as the run goes on, then spaces over it and the cursor back at the start.
  const std::regex line_and_erasure(
      "(\rklasyfikator: read [0-9]+ MiB, [0-9]+ numerals classified, 0 MiB/s *)+\r +\r");
  // The progress line needs both a terminal on standard error and a run that lasts. Each row that
  // expects nothing takes away one of these or adds --quiet. The redirection in the third row
  // applies to the program alone, the last command of its pipeline.
  const struct {
    std::string what;
    std::string command;
    bool shown;
  } cases[] = {
      {"standard error a terminal", slow_list + program + " -a -i -", true},
      {"with --quiet", slow_list + program + " -q -a -i -", false},
      {"standard error a file", slow_list + program + " -a -i - 2>" + (folder / "err").string(),
       false},
      {"a short run", "printf '1 0 1' | " + program + " -a -i -", false},
  };
  for (const auto& c : cases) {
    const std::string shown = shownOnATerminal("cd " + folder.path().string() + " && " + c.command);
    if (!c.shown) {
      EXPECT_EQ(shown, "") << c.what;
      continue;
    }
    // regex_match must cover the whole output, so a stray line end, or a line left on the screen
    // without its erasure, fails the test.
    EXPECT_TRUE(std::regex_match(shown, line_and_erasure)) << c.what << ": " << shown;
    // Two numerals come before the pause and three after it, so a line with 5 proves that the
    // display was refreshed once the rest had arrived.
    EXPECT_NE(shown.find(", 5 numerals classified,"), std::string::npos) << shown;
  }
  // With standard error sent to a file, the progress line must not end up in that file.
  EXPECT_EQ(readFile(folder / "err"), "");
}

TEST(ProgramOptions, AFailedSummaryIsAFailureThatSaysTheResultsStand) {
  for (const char* summary : {"-s", "--json"}) {
    ScratchFolder folder;
    writeFile(folder / "Dane_PR2" / "liczby.txt", "1 10");
    // Writes to /dev/full fail for lack of space, so standard output breaks while the result files
    // can still be written. The count of 2 matches the list, which keeps a note out of the error
    // text.
    const Invocation run = runProgram(folder, std::string(summary) + " -n 2", "", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "klasyfikator: standard output: No space left on device; the results were written "
              "all the same\n");
    // The new results are in place although the status is 1: they are written before the summary
    // is printed.
    EXPECT_EQ(readFile(folder / "przez2.txt"), resultLines({"10"}));
  }
  // --help has no results to speak of.
  ScratchFolder folder;
  const Invocation help = runProgram(folder, "--help", "", "/dev/full");
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, "klasyfikator: standard output: No space left on device\n");
}
#endif

}  // namespace

namespace {

TEST(ProgramLists, PlaceEveryNumeralHoldingAByteOtherThanABinaryDigit) {
  const std::string kList(kDefaultList);
  const struct {
    std::string what;
    std::string arguments;
    std::string list;
    // Each entry reads source:line:column, with lines and columns counted from 1, while the
    // position in parentheses counts from 0. In 1 0 102 the 2 is the seventh byte, hence 1:7. A
    // byte-order mark takes no column: the dot of 0.1 after it is at 1:5.
    std::vector<std::string> places_and_bytes;
    // Filled only where more than ten numerals are at fault: ten are told one by one and the rest
    // as a number, here 12 - 10 = 2. The other rows leave it out and get the empty default.
    std::string more = "";
  } cases[] = {
      {"first byte",
       "",
       "x1 10",
       {kList + ":1:1: warning: the 1st numeral (position 0) holds 'x'"}},
      {"mid-numeral",
       "",
       "1\n10x0\n",
       {kList + ":2:3: warning: the 2nd numeral (position 1) holds 'x'"}},
      {"last byte",
       "",
       "1 0 102",
       {kList + ":1:7: warning: the 3rd numeral (position 2) holds '2'"}},
      {"NUL",
       "",
       std::string("1\n\n  1\0"
                   "1",
                   8),
       {kList + ":3:4: warning: the 2nd numeral (position 1) holds '\\x00'"}},
      {"0xFF", "", "\xff", {kList + ":1:1: warning: the 1st numeral (position 0) holds '\\xff'"}},
      {"CRLF lines",
       "",
       "1\r\n0\r\n1O1\r\n2\r\n",
       {kList + ":3:2: warning: the 3rd numeral (position 2) holds 'O'",
        kList + ":4:1: warning: the 4th numeral (position 3) holds '2'"}},
      {"byte-order mark",
       "",
       "\xef\xbb\xbf"
       "10 0.1 2 3 4",
       {kList + ":1:5: warning: the 2nd numeral (position 1) holds '.'",
        kList + ":1:8: warning: the 3rd numeral (position 2) holds '2'",
        kList + ":1:10: warning: the 4th numeral (position 3) holds '3'",
        kList + ":1:12: warning: the 5th numeral (position 4) holds '4'"}},
      {"standard input",
       "-i -",
       "11 1x",
       {"standard input:1:5: warning: the 2nd numeral (position 1) holds 'x'"}},
      {"twelve",
       "",
       "2 3 4 5 6 7 8 9 a b c d",
       {kList + ":1:1: warning: the 1st numeral (position 0) holds '2'",
        kList + ":1:3: warning: the 2nd numeral (position 1) holds '3'",
        kList + ":1:5: warning: the 3rd numeral (position 2) holds '4'",
        kList + ":1:7: warning: the 4th numeral (position 3) holds '5'",
        kList + ":1:9: warning: the 5th numeral (position 4) holds '6'",
        kList + ":1:11: warning: the 6th numeral (position 5) holds '7'",
        kList + ":1:13: warning: the 7th numeral (position 6) holds '8'",
        kList + ":1:15: warning: the 8th numeral (position 7) holds '9'",
        kList + ":1:17: warning: the 9th numeral (position 8) holds 'a'",
        kList + ":1:19: warning: the 10th numeral (position 9) holds 'b'"},
       "klasyfikator: " + kList + ": warning: 2 more numerals hold bytes other than 0 and 1\n"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeOldResults(folder);
    // The default list is written in every row, and the same text goes to standard input; the
    // arguments decide which of the two is read.
    writeFile(folder / "Dane_PR2" / "liczby.txt", c.list);
    std::string warnings;
    for (const auto& place : c.places_and_bytes) {
      warnings += "klasyfikator: " + place + ", counted as 0\n";
    }
    warnings += c.more;
    const Invocation warned = runProgram(folder, "--all " + c.arguments, c.list);
    EXPECT_EQ(warned.status, 0) << c.what;
    EXPECT_EQ(warned.err, warnings) << c.what;
    // Warnings do not hold back the results: the old text must be gone.
    EXPECT_NE(readFile(folder / "maxmin.txt"), "old") << c.what;

    // --strict stops at the first, told once: as the error.
    writeOldResults(folder);
    const Invocation strict = runProgram(folder, "--all --strict " + c.arguments, c.list);
    // The strict error is built from the first warning by cutting out its label: "1:1: warning:
    // the 1st" becomes "1:1: the 1st". Later places must not appear, since the run ends at the
    // first one.
    std::string first = c.places_and_bytes.front();
    first.erase(first.find(" warning:"), std::string(" warning:").size());
    EXPECT_EQ(strict.status, 1) << c.what;
    EXPECT_EQ(strict.err,
              "klasyfikator: " + first + ", which is not a binary digit; no file was changed\n")
        << c.what;
    expectOldResults(folder);
    EXPECT_EQ(folder.listing(), "Dane_PR2 Dane_PR2/liczby.txt maxmin.txt przez2.txt przez8.txt ")
        << c.what;
  }
}

TEST(ProgramLists, StrictQuietAndCountDecideWhatAShortListDraws) {
  const struct {
    std::string arguments;
    int status;
    // With two numerals, --strict turns the shortfall into an error even for the default count,
    // and -q hides notes but no errors. Under --all no number is expected, so --strict has nothing
    // to object to. The largest count -n takes is accepted and merely draws the warning.
    std::string err;
  } cases[] = {
      {"", 0,
       aboutTheDefaultList(": note: the list holds only 2 numerals, fewer than the default 1000; "
                           "all were classified\n")},
      {"-n 18446744073709551615", 0,
       aboutTheDefaultList(": warning: found 2 of the 18446744073709551615 numerals expected; "
                           "--all classifies every numeral, -n N sets how many\n")},
      {"-q", 0, ""},
      {"--strict", 1,
       aboutTheDefaultList(": found 2 of the 1000 numerals expected; no file was changed\n")},
      {"--strict -q", 1,
       aboutTheDefaultList(": found 2 of the 1000 numerals expected; no file was changed\n")},
      {"--strict --all", 0, ""},
      {"-q -i missing.txt", 1, "klasyfikator: missing.txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeOldResults(folder);
    writeFile(folder / "Dane_PR2" / "liczby.txt", "10 11");
    const Invocation run = runProgram(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.err, c.err) << c.arguments;
    // Only failed runs must leave the old results alone; the others replace them.
    if (c.status != 0) expectOldResults(folder);
  }
}

TEST(ProgramLists, DropTheByteOrderMarkFromTheFirstNumeral) {
  ScratchFolder folder;
  writeFile(folder / "Dane_PR2" / "liczby.txt",
            "\xef\xbb\xbf"
            "10\r\n11\r\n");
  const Invocation run = runProgram(folder, "--all");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Were the mark kept, its three bytes would belong to the first numeral, drawing a warning and
  // showing up in this line.
  EXPECT_EQ(readFile(folder / "przez2.txt"), resultLines({"10"}));
}

TEST(ProgramLists, SummaryAndJsonShowNoByteThatCouldDriveATerminal) {
  // Terminal control sequences: the first sets the window title, ended by the BEL byte, and the
  // second clears the screen.
  const std::string title = "\x1b]0;pwned\x07\x1b[2J";
  // Three numerals. The first is a 1, the 14 bytes of title and a 0; with foreign bytes counted as
  // 0 its value is 2^15 = 32768, the largest. The second has 50 + 2 = 52 bytes and comes out below
  // the plain 0 at the end, so it is the smallest.
  const std::string list = "1" + title + "0 " + std::string(50, '1') + "\xff\x1b" + " 0";
  ScratchFolder folder;
  writeFile(folder / "Dane_PR2" / "liczby.txt", list);

  const Invocation text = runProgram(folder, "--all -q -s");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;
  // In the text summary each control byte is spelled out as a backslash, x and two hex digits,
  // while printable bytes stay as they are.
  EXPECT_NE(text.out.find("at position 0: 1\\x1b]0;pwned\\x07\\x1b[2J0\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("holding bytes other than 0 and 1                   2\n"),
            std::string::npos);

  const Invocation json = runProgram(folder, "--all --json");
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << json.out;
  const auto read = testing_support::parseJson(json.out);
  // The checks below look inside the parsed report, so the test must stop here if the output is
  // not valid JSON.
  ASSERT_TRUE(read) << json.out;
  const auto& report = *read;
  EXPECT_EQ(report["list"], std::string(kDefaultList));
  EXPECT_EQ(report["numerals_classified"], 3);
  EXPECT_EQ(report["holding_bytes_other_than_0_and_1"], 2);
  EXPECT_EQ(report["longer_than_32_digits"], 1);
  // The numerals as they stand, but for the byte that is not UTF-8.
  EXPECT_EQ(report["largest"]["position"], 0);
  // JSON escapes the control bytes in its output, and parsing turns them back into the original
  // ones.
  EXPECT_EQ(report["largest"]["numeral"], "1" + title + "0");
  EXPECT_EQ(report["smallest"]["position"], 1);
  // The byte FF can't stand in UTF-8, so U+FFFD, three bytes long, takes its place. The length
  // still counts the bytes of the list: 52, not the 54 of this string.
  EXPECT_EQ(report["smallest"]["numeral"], std::string(50, '1') + "\xef\xbf\xbd\x1b");
  EXPECT_EQ(report["smallest"]["length"], 52);
}

}  // namespace

namespace {

// A list that sends numerals down every branch of a scan: one-digit numerals packed close, long
// ones, bytes other than 0 and 1, and every whitespace byte between them.
std::string listForEveryBranch() {
  std::string list;
  const std::string whitespace = " \t\n\v\f\r";
  for (int i = 0; i < 3000; ++i) {
    // As 7 and 11 share no factor, any 11 successive values of i give every kind once: five single
    // digits, three runs of 1s closed by a 0, two with an x and one very long numeral. For i = 3
    // the kind is 21 % 11 = 10, which gives 5003 zeros.
    const int kind = (i * 7) % 11;
    const std::string numeral =
        kind < 5    ? std::string(1, "01"[i % 2])
        : kind < 8  ? std::string(static_cast<std::size_t>(i % 70), '1') + "0"
        : kind < 10 ? "1x" + std::to_string(i % 2)
                    : std::string(5000 + static_cast<std::size_t>(i), "10"[i % 2]);
    // One whitespace byte follows for even i and two for odd i, except that substr stops at the
    // end of the string: for i = 5 only the CR is left. At least one byte is added each time, so
    // neighbouring numerals can't run together.
    list += numeral + whitespace.substr(static_cast<std::size_t>(i) % 6, 1 + i % 2);
  }
  return list;
}

TEST(ProgramScanPaths, EveryWayThisProcessorHasGivesTheSameResultsAndOthersAreRefused) {
  const std::string list = listForEveryBranch();
  ScratchFolder plain_folder;
  writeFile(plain_folder / "Dane_PR2" / "liczby.txt", list);
  {
    // The braces around this setting end its life before the loop below makes settings of its own
    // for the same variable.
    const testing_support::EnvironmentSetting scan("KLASYFIKATOR_SCAN", "plain");
    // The results of this run are what the others are compared with, so the test stops if it
    // fails.
    ASSERT_EQ(runProgram(plain_folder, "--all -q").status, 0);
  }
  const std::vector<ScanPath> paths = scanPathsOfThisProcessor();
  for (const ScanPathTarget& target : kScanPathTargets) {
    ScratchFolder folder;
    writeOldResults(folder);
    writeFile(folder / "Dane_PR2" / "liczby.txt", list);
    const testing_support::EnvironmentSetting scan("KLASYFIKATOR_SCAN", target.name);
    const Invocation run = runProgram(folder, "--all -q");
    // A way this processor lacks must be refused, not replaced quietly by another one. Only the
    // start of the message is compared, as the reason in parentheses is left open.
    if (std::find(paths.begin(), paths.end(), target.path) == paths.end()) {
      EXPECT_EQ(run.status, 1) << target.name;
      EXPECT_EQ(run.err.rfind(std::string("klasyfikator: KLASYFIKATOR_SCAN=") + target.name +
                                  ": this processor can't scan that way (",
                              0),
                0u)
          << run.err;
      expectOldResults(folder);
      continue;
    }
    EXPECT_EQ(run.status, 0) << target.name << ": " << run.err;
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      EXPECT_EQ(readFile(folder / name), readFile(plain_folder / name))
          << target.name << " " << name;
    }
  }
}

TEST(ProgramScanPaths, AnUnknownWayIsAFailureThatNamesTheKnownOnes) {
  ScratchFolder folder;
  writeOldResults(folder);
  // The list holds exactly the default 1000 numerals, so the unknown name is the one thing left to
  // complain about.
  writeFile(folder / "Dane_PR2" / "liczby.txt", listOf(1000, "10"));
  const testing_support::EnvironmentSetting scan("KLASYFIKATOR_SCAN", "fastest");
  const Invocation run = runProgram(folder, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "klasyfikator: KLASYFIKATOR_SCAN=fastest: no such way of scanning (known: reference, "
            "plain, sse2, avx2, avx512)\n");
  expectOldResults(folder);
}

}  // namespace
