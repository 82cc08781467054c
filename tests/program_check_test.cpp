// Starts the built program with --check on folders of results, right and wrong, and checks what
// it reports, its exit status, and that it changes nothing anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "json_reader.hpp"
#include "program_runner.hpp"
#include "test_support.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>

#include "program_processes.hpp"
#endif

namespace {

using testing_support::Invocation;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::writeFile;

// Six numerals, valued 6, 7, 8, 1, 2 and 0.
constexpr const char* kList = "0110 111 1000 1 10 0\n";
// The even values of kList in list order: 6, 8, 2 and 0, written as the list writes them, so 0110
// keeps its leading zero.
constexpr const char* kPrzez2 = "0110\n1000\n10\n0\n";
// The values of kList that eight divides: 8 and 0.
constexpr const char* kPrzez8 = "1000\n0\n";
// Positions in kList counted from 0: the smallest value, 0, stands at position 5 and the largest,
// 8, at position 2. There is no line end after the last line, which --exact looks at.
constexpr const char* kMaxmin = "5\n2";

// The line end that this platform's program doesn't write, and the note it draws.
#ifdef _WIN32
constexpr const char* kOtherLineEnd = "\n";
constexpr const char* kOtherLineEndNote = "lf_line_ends";
#else
constexpr const char* kOtherLineEnd = "\r\n";
constexpr const char* kOtherLineEndNote = "crlf_line_ends";
#endif

// Returns `text` with `line_end` for each LF.
std::string withLineEnds(std::string_view text, std::string_view line_end) {
  std::string ended;
  // Both arms of the conditional give the string itself, so it serves as a statement. A CR in the
  // text is copied like any other character.
  for (const char c : text) c == '\n' ? ended.append(line_end) : ended.append(1, c);
  return ended;
}

// Writes `przez2`, `przez8` and `maxmin`, each LF the platform's line end, into `folder`, made
// first; nullptr leaves one out.
void writeResults(const std::filesystem::path& folder, const char* przez2, const char* przez8,
                  const char* maxmin) {
  // This doesn't fail when the folder is already there, so a test may call it again to write the
  // results anew.
  std::filesystem::create_directories(folder);
  const char* texts[] = {przez2, przez8, maxmin};
  const char* names[] = {"przez2.txt", "przez8.txt", "maxmin.txt"};
  for (int i = 0; i < 3; ++i) {
    // The platform's own line end makes these files equal byte for byte to what the program would
    // write, which the --exact test relies on for its agreeing folder.
    if (texts[i] != nullptr)
      writeFile(folder / names[i], withLineEnds(texts[i], platform::kLineEnd));
  }
}

// Returns `text` with LF line ends, whatever it had.
std::string withLfAlone(std::string text) {
  // Every CR goes, not just one before an LF, which is enough for texts made of digits and line
  // ends.
  std::erase(text, '\r');
  return text;
}

// Ways a student's program or editor saves the same answer.
const std::map<std::string, std::function<std::string(const std::string&)>> kSavedAs = {
    {"as written", [](const std::string& text) { return text; }},
    {"CR LF",
     [](const std::string& text) {
       // The text is brought to LF alone first, since a text that already had CR LF would
       // otherwise come out with CR CR LF.
       std::string crlf;
       for (const char c : withLfAlone(text))
         crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
       return crlf;
     }},
    {"the last line end taken or given",
     [](const std::string& text) {
       // The files change in opposite ways: "0\n" loses its line end and becomes "0", while "5\n2"
       // gains one and becomes "5\n2\n". An empty text becomes a single LF.
       const std::string lf = withLfAlone(text);
       return lf.ends_with('\n') ? lf.substr(0, lf.size() - 1) : lf + "\n";
     }},
    {"a byte-order mark", [](const std::string& text) { return "\xef\xbb\xbf" + text; }},
    {"UTF-16",
     [](const std::string& text) {
       // The bytes FF FE mark little-endian UTF-16, where an ASCII character is its own byte
       // followed by a zero byte: "1" becomes 31 00. This holds for ASCII text alone, which the
       // results are.
       std::string utf16 = "\xff\xfe";
       for (const char c : text) utf16 += std::string{c, '\0'};
       return utf16;
     }},
    {"spaces and an empty line at the end",
     [](const std::string& text) {
       // Blanks go before each LF and two more LFs after the end, so "5\n2" becomes "5 \t\n2\n\n":
       // the last line gets its line end and an empty line follows.
       std::string spaced;
       for (const char c : withLfAlone(text))
         spaced += c == '\n' ? std::string(" \t\n") : std::string(1, c);
       return spaced + "\n\n";
     }},
};

// For each way of choosing the numerals and each way of saving, the program writes its results,
// the test saves them again in that form, and a check of the same list must still call them right.
TEST(ProgramCheck, AgreesWithTheProgramsOwnResultsHoweverTheyAreSaved) {
  std::string list;
  // Each numeral has three digits, the last a 1: i = 9 gives 9 % 2 = 1 and 9 % 7 = 2, so "121".
  // The digits 2 to 6 are not binary, so the list also holds numerals with foreign digits.
  for (int i = 0; i < 1500; ++i) list += std::to_string(i % 2) + std::to_string(i % 7) + "1\n";
  // The same options go to the run and to the check, for the results depend on how many numerals
  // are taken; a check with another count could rightly find differences.
  for (const std::string count : {"", "-n 7", "--all"}) {
    for (const auto& [saved_as, save] : kSavedAs) {
      ScratchFolder folder;
      writeFile(folder / "lista.txt", list);
      std::filesystem::create_directory(folder / "uczen");
      // Without this run's results there would be nothing to save again, so a failure here ends
      // the test.
      ASSERT_EQ(runProgram(folder, count + " -o uczen lista.txt").status, 0);
      for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
        // The file is read in full, as an argument, before writeFile() opens the same path to
        // write it.
        writeFile(folder / "uczen" / name, save(readFile(folder / "uczen" / name)));
      }
      const Invocation check = runProgram(folder, count + " --check=uczen lista.txt");
      EXPECT_EQ(check.status, 0) << count << ", " << saved_as << ": " << check.out << check.err;
      // Just the end of the report is compared, because a form of saving may draw notes in the
      // lines above it.
      EXPECT_TRUE(check.out.ends_with("Folders that agree: 1 of 1\n")) << check.out;
    }
  }
}

// Checks the whole report, word for word, for one folder with something wrong in it. The wrong
// file must be told apart from the right ones beside it, and the exit status must be 1.
TEST(ProgramCheck, TellsWhereEachWrongFileFirstDiffers) {
  const struct {
    const char* przez2;
    const char* przez8;
    const char* maxmin;
    std::string report;  // what it says of the files
  } cases[] = {
      {"0110\n1001\n10\n0\n", kPrzez8, kMaxmin,
       "  przez2.txt: line 2: expected 1000, found 1001 (1 line changed)\n"
       "  przez8.txt: agrees\n  maxmin.txt: agrees\n"},
      {"0110\n10\n0\n", "1000\n111\n0\n", kMaxmin,
       "  przez2.txt: line 2: expected 1000, which is missing (1 line missing)\n"
       "  przez8.txt: line 2: an extra line, 111 (1 extra line)\n  maxmin.txt: agrees\n"},
      {kPrzez2, kPrzez8, "2\n5",
       "  przez2.txt: agrees\n  przez8.txt: agrees\n"
       "  maxmin.txt: line 1 (the position of the smallest value): expected 5, found 2 (2 lines "
       "changed)\n"},
      {kPrzez2, kPrzez8, "",
       "  przez2.txt: agrees\n  przez8.txt: agrees\n"
       "  maxmin.txt: line 1 (the position of the smallest value): expected 5, which is missing "
       "(2 lines missing)\n"},
      {kPrzez2, nullptr, "5\n3\n",
       "  przez2.txt: agrees\n  przez8.txt: missing\n"
       "  maxmin.txt: line 2 (the position of the largest value): expected 2, found 3 (1 line "
       "changed); note: a line end after the last line\n"},
      {"\0\0\0\0\0\0\0\0", kPrzez8, kMaxmin,
       "  przez2.txt: not a text file: it holds NUL bytes where lines should stand\n"
       "  przez8.txt: agrees\n  maxmin.txt: agrees\n"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeFile(folder / "lista.txt", kList);
    writeResults(folder / "uczen", c.przez2, c.przez8, c.maxmin);
    // A C string ends at its first NUL, so writeResults() takes the last row's text for an empty
    // one; here the file gets its eight NUL bytes. The test reads the first character of przez2,
    // so no row may give nullptr for it.
    if (c.przez2[0] == '\0') writeFile(folder / "uczen" / "przez2.txt", std::string(8, '\0'));
    const Invocation check = runProgram(folder, "--check=uczen lista.txt");
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(check.out, "uczen:\n" + c.report + "Folders that agree: 0 of 1\n");
  }
}

// The exit status follows diff: 0 when all agree, 1 when something differs, 2 on trouble. The last
// row shows that trouble with one folder gives 2 although the other is still checked and agrees.
TEST(ProgramCheck, ReportsEveryFolderAndExitsAsDiffDoes) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", kList);
  writeResults(folder / "dobrze", kPrzez2, kPrzez8, kMaxmin);
  // Position 1 holds 111, which is 7, less than the 8 at position 2, so just the second line is
  // wrong.
  writeResults(folder / "zle", kPrzez2, kPrzez8, "5\n1");
  // A folder checked alone has its three files listed even when they agree; among several, an
  // agreeing folder takes a single line. A folder named twice is checked and counted twice, hence
  // "2 of 2".
  const struct {
    std::string folders;
    int status;
    std::string out;
  } cases[] = {
      {"--check=dobrze", 0,
       "dobrze:\n  przez2.txt: agrees\n  przez8.txt: agrees\n  maxmin.txt: agrees\n"
       "Folders that agree: 1 of 1\n"},
      {"--check=dobrze --check=dobrze", 0,
       "dobrze: all three files agree\ndobrze: all three files agree\nFolders that agree: 2 of "
       "2\n"},
      {"--check=zle --check=dobrze", 1,
       "zle:\n  przez2.txt: agrees\n  przez8.txt: agrees\n"
       "  maxmin.txt: line 2 (the position of the largest value): expected 2, found 1 (1 line "
       "changed)\ndobrze: all three files agree\nFolders that agree: 1 of 2\n"},
      {"--check=brak --check=dobrze", 2,
       "brak: can't open the folder: " + platform::describeError(ENOENT) +
           "\ndobrze: all three files agree\nFolders that agree: 1 of 2\n"},
  };
  // One scratch folder serves all the rows, which holds as long as a check changes nothing in it.
  for (const auto& c : cases) {
    const Invocation check = runProgram(folder, c.folders + " lista.txt");
    EXPECT_EQ(check.status, c.status) << c.folders << ": " << check.err;
    EXPECT_EQ(check.out, c.out) << c.folders;
  }
}

// The results in the folder are right, so the trouble can come just from the list or the command
// line. Each row must give status 2, nothing on standard output, and its message on standard
// error.
TEST(ProgramCheck, IsTroubleWhenTheListCantBeHadOrTheCommandLineAsksToWrite) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", kList);
  writeFile(folder / "pusta.txt", " \n");
  // The x is the fifth byte of the line, after "10", a blank and "1", hence 1:5 in the message;
  // its numeral is the 2nd, at position 1 counted from 0.
  writeFile(folder / "obca.txt", "10 1x1\r\n");
  writeResults(folder / "uczen", kPrzez2, kPrzez8, kMaxmin);
  const struct {
    std::string arguments;
    std::string err;
  } cases[] = {
      {"--check=uczen brak.txt",
       "klasyfikator: brak.txt: " + platform::describeError(ENOENT) + "\n"},
      {"--check=uczen pusta.txt", "klasyfikator: pusta.txt: no numerals in the list\n"},
      {"--check=uczen --strict obca.txt",
       "klasyfikator: obca.txt:1:5: the 2nd numeral (position 1) holds 'x', which is not a "
       "binary digit; no file was changed\n"},
      {"--check=uczen -o uczen lista.txt",
       "klasyfikator: --check writes nothing: -o and --sync can't be given with it\n"
       "Try 'klasyfikator --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    const Invocation check = runProgram(folder, c.arguments);
    EXPECT_EQ(check.status, 2) << c.arguments;
    EXPECT_EQ(check.out, "") << c.arguments;
    EXPECT_EQ(check.err, c.err) << c.arguments;
  }
}

TEST(ProgramCheck, ReadsTheListAsARunDoesStrictOrNot) {
  ScratchFolder folder;
  // The list has CR LF line ends on every platform, so that --strict is seen to take the CR as
  // part of a line end and not as a foreign byte.
  writeFile(folder / "lista.txt", "0110\r\n111\r\n1000\r\n1\r\n10\r\n0\r\n");
  writeResults(folder / "uczen", kPrzez2, kPrzez8, kMaxmin);
  const Invocation strict = runProgram(folder, "--strict -a --check=uczen lista.txt");
  EXPECT_EQ(strict.status, 0) << strict.err;
  EXPECT_EQ(strict.err, "");
  writeFile(folder / "lista.txt", "0110 111 1000 1 10 0 x1\n");
  writeResults(folder / "uczen", kPrzez2, kPrzez8, "5\n2");
  // The numeral x1 is the seventh, so a check of the first six doesn't take it in.
  const Invocation warned = runProgram(folder, "-n 6 --check=uczen lista.txt");
  EXPECT_EQ(warned.status, 0) << warned.err;
  // Here x1 is taken in and counted as 01, which is 1: neither below the smallest value, 0, nor
  // above the largest, 8, so the same results still agree.
  const Invocation all = runProgram(folder, "-a --check=uczen lista.txt");
  EXPECT_EQ(all.status, 0) << all.out;  // x1 is odd: no result changes
  // The first six numerals with the blanks after them fill 21 columns, 4+1, 3+1, 4+1, 1+1, 2+1 and
  // 1+1, so the x stands in column 22.
  EXPECT_EQ(all.err,
            "klasyfikator: lista.txt:1:22: warning: the 7th numeral (position 6) holds 'x', "
            "counted as 0\n");
}

// The first line of przez8.txt as an exact check finds it when written with kOtherLineEnd.
#ifdef _WIN32
constexpr const char* kOtherFirstLine = "expected 1000\\x0d, found 1000";
#else
constexpr const char* kOtherFirstLine = "expected 1000, found 1000\\x0d";
#endif

// With --exact, differences in line ends count as wrong; the last step shows that the same folder
// agrees without it.
TEST(ProgramCheck, WhenExactComparesByteForByte) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", kList);
  writeResults(folder / "same", kPrzez2, kPrzez8, kMaxmin);
  // The line end after the 2 is the one difference here, since the expected file ends without one.
  writeResults(folder / "other", kPrzez2, kPrzez8, "5\n2\n");
  // The przez8.txt just written is replaced by one with the same digits but the other line end, so
  // both its lines differ: "2 lines changed".
  writeFile(folder / "other" / "przez8.txt", withLineEnds(kPrzez8, kOtherLineEnd));
  const Invocation check = runProgram(folder, "--exact --check=same --check=other lista.txt");
  EXPECT_EQ(check.status, 1) << check.err;
  // Where the platform writes CR LF, writeResults() turned the last LF of "5\n2\n" into CR LF too,
  // and the CR shows in the found line; where it writes LF, nothing shows. The string_view makes
  // this a comparison of characters.
  const std::string cr_shown = platform::kLineEnd == std::string_view("\n") ? "" : "\\x0d";
  EXPECT_EQ(check.out,
            "same: all three files agree\nother:\n  przez2.txt: agrees\n"
            "  przez8.txt: line 1: " +
                std::string(kOtherFirstLine) +
                " (2 lines changed)\n"
                "  maxmin.txt: line 2 (the position of the largest value): expected 2 "
                "(without a line end), found 2" +
                cr_shown + " (1 line changed)\nFolders that agree: 1 of 2\n");
  EXPECT_EQ(runProgram(folder, "--check=other lista.txt").status, 0);
}

// One report covers three outcomes: a folder that agrees but draws a note, one with a changed line
// and a missing file, and one that can't be opened.
TEST(ProgramCheck, GivesItsReportAsJson) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", kList);
  writeResults(folder / "a", kPrzez2, kPrzez8, kMaxmin);
  writeFile(folder / "a" / "przez8.txt", withLineEnds(kPrzez8, kOtherLineEnd));
  // The third line is 11 where 10 is expected, and maxmin.txt is left out. No folder c is made at
  // all.
  writeResults(folder / "b", "0110\n1000\n11\n0\n", kPrzez8, nullptr);
  const Invocation check = runProgram(folder, "--json --check=a --check=b --check=c lista.txt");
  // The trouble with c decides the status, above the differences in b, which alone would give 1.
  EXPECT_EQ(check.status, 2);
  const auto read = testing_support::parseJson(check.out);
  // The parsed report is dereferenced next, so output that can't be parsed has to end the test
  // here.
  ASSERT_TRUE(read) << check.out;
  const auto& report = *read;
  EXPECT_EQ(report["list"], "lista.txt");
  EXPECT_EQ(report["numerals"], 6);
  // The folder that couldn't be opened counts among those checked.
  EXPECT_EQ(report["folders_checked"], 3);
  EXPECT_EQ(report["folders_agreeing"], 1);
  const auto& a = report["folders"].items.at(0);
  EXPECT_EQ(a["folder"], "a");
  EXPECT_EQ(a["agrees"], true);
  // The files come in the order przez2, przez8, maxmin, so item 1 is przez8.txt. Its line ends are
  // noted, yet the folder above still agrees.
  EXPECT_EQ(a["files"].items.at(1)["notes"].items.at(0), kOtherLineEndNote);
  const auto& b = report["folders"].items.at(1)["files"];
  EXPECT_EQ(b.items.at(0)["state"], "differs");
  const auto& first = b.items.at(0)["first_difference"];
  // Lines are counted from 1, unlike positions in the list.
  EXPECT_EQ(first["line"], 3);
  EXPECT_EQ(first["kind"], "changed");
  EXPECT_EQ(first["expected"]["text"], "10");
  EXPECT_EQ(first["found"]["text"], "11");
  EXPECT_EQ(b.items.at(0)["lines_changed"], 1);
  EXPECT_EQ(b.items.at(2)["state"], "missing");
  const auto& c = report["folders"].items.at(2);
  EXPECT_EQ(c["error"], platform::describeError(ENOENT));
  // A folder that can't be opened has an error in place of files, and its list of files is there
  // but empty.
  EXPECT_EQ(c["files"].size(), 0u);
}

#ifndef _WIN32

using testing_support::asUser;
using testing_support::have;

std::string timeText(const struct timespec& time) {
  // The nanoseconds aren't padded, so 7 ns past second 5 reads "5.7". That is enough for telling
  // whether two times are equal, but not for ordering them.
  return std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec);
}

// What stands under `root`: each entry's name, kind and mode, owner, size and times, as lstat()
// tells them (reading nothing), the time of last access left out unless `with_access_time`.
std::string statesOf(const std::filesystem::path& root, bool with_access_time) {
  std::string states;
  // The iterator gives what stands below `root`, not `root` itself, in an order the library leaves
  // open. Comparing two of these texts counts on an unchanged folder being walked in the same
  // order both times.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat status {};
    // For a link, lstat() describes the link and not what it leads to, so a link replaced or
    // touched shows as a change of its own.
    EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0);
    for (const std::string& field :
         {entry.path().lexically_relative(root).string(), std::to_string(status.st_mode),
          std::to_string(status.st_uid), std::to_string(status.st_size), timeText(status.st_mtim),
          timeText(status.st_ctim)}) {
      states.append(field).append(" ");
    }
    if (with_access_time) states.append(timeText(status.st_atim));
    states.append("\n");
  }
  return states;
}

// What the plain files under `root` hold.
std::string contentsOf(const std::filesystem::path& root) {
  std::string contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // The test for a link comes first because is_regular_file() follows links. Pipes are left out
    // too: opening one to read would wait for a writer that never comes.
    if (!entry.is_symlink() && entry.is_regular_file()) {
      contents += entry.path().lexically_relative(root).string() + ": " + readFile(entry) + "\n";
    }
  }
  return contents;
}

// Sets the time of last access of each plain file under `root` well before its last change, so
// that any read of it would set it anew.
void putAccessTimesBack(const std::filesystem::path& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat status {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
    // Links and pipes keep their times.
    if (!S_ISREG(status.st_mode)) continue;
    // The first time is that of access, put an hour before the last change; the second puts the
    // last change back as it was. With an access time older than the change, even a file system
    // mounted with relatime updates it at the next read. Setting the times changes the status
    // time, so statesOf() must be called after this.
    const struct timespec times[] = {{status.st_mtim.tv_sec - 3600, 0}, status.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
}

// Folders of right and wrong results, a link and a pipe planted among them.
void writeFoldersToCheck(const ScratchFolder& folder) {
  writeFile(folder / "lista.txt", kList);
  writeResults(folder / "dobrze", kPrzez2, kPrzez8, kMaxmin);
  // Leaving przez8.txt out keeps its name free for the link made next.
  writeResults(folder / "zle", "0110\n", nullptr, "1\n2\n");
  // The link leads to a right result, so a check that followed it would find the file in
  // agreement; that it is reported as not a plain file shows that it isn't followed.
  std::filesystem::create_symlink(folder / "dobrze" / "przez8.txt", folder / "zle" / "przez8.txt");
  // The pipe gets a name of its own, as maxmin.txt already exists and mkfifo() would fail on it.
  ASSERT_EQ(::mkfifo((folder / "zle" / "maxmin.txt.fifo").c_str(), 0644), 0);
}

TEST(ProgramCheck, ChangesNothingOnDisk) {
  ScratchFolder folder;
  writeFoldersToCheck(folder);
  // The rename replaces the plain maxmin.txt by the pipe. Nothing writes to the pipe, so a check
  // that opened it in the ordinary way to read would hang.
  std::filesystem::rename(folder / "zle" / "maxmin.txt.fifo", folder / "zle" / "maxmin.txt");
  // The order matters: reading the contents may set access times, so they are read first, then the
  // times are put back, and the states are taken last, right before the run.
  const std::string contents = contentsOf(folder.path());
  putAccessTimesBack(folder.path());
  const std::string states = statesOf(folder.path(), true);
  const Invocation check = runProgram(folder, "--check=dobrze --check=zle -a lista.txt");
  // The states are compared before contentsOf() reads the files again and may set their access
  // times.
  EXPECT_EQ(statesOf(folder.path(), true), states);
  EXPECT_EQ(contentsOf(folder.path()), contents);
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(check.out,
            "dobrze: all three files agree\nzle:\n"
            "  przez2.txt: line 2: expected 1000, which is missing (3 lines missing)\n"
            "  przez8.txt: not a plain file (a folder, a link or a device), so not read\n"
            "  maxmin.txt: not a plain file (a folder, a link or a device), so not read\n"
            "Folders that agree: 1 of 2\n");
}

TEST(ProgramCheck, OpensNothingForWritingAndMakesRenamesOrRemovesNothing) {
  if (!have("strace -V")) GTEST_SKIP() << "needs strace";
  ScratchFolder folder;
  writeFoldersToCheck(folder);
  // The trace goes into a folder of its own, so that it adds nothing to the one being checked.
  const ScratchFolder trace;
  // The prefix runs the program under strace, which records the calls that take a file name or a
  // descriptor. With -y it prints what each descriptor stands for, as in 1<pipe:[77]>, which the
  // test of writes below relies on.
  const Invocation check = runProgram(folder, "--check=dobrze --check=zle --json lista.txt", "", "",
                                      std::string(testing_support::kStrace) + "-qq -o " +
                                          (trace / "calls").string() + " -y -e trace=%file,%desc ");
  EXPECT_EQ(check.status, 1) << check.err;
  const std::string calls = readFile(trace / "calls");
  EXPECT_NE(calls.find("zle"), std::string::npos) << calls;  // the trace sees the folders
  // A line matches on a flag for writing or making a file, or on the name of a call that changes
  // the disk, locks or syncs, at the start of a line or after a blank and before its bracket. So
  // unlinkat( is caught through unlink\w*.
  const std::regex changing(
      "O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|(^|\\s)(creat|rename\\w*|unlink\\w*|mkdir\\w*|rmdir|"
      "link\\w*|symlink\\w*|truncate|ftruncate|\\w*chmod\\w*|\\w*chown\\w*|\\w*utime\\w*|flock|"
      "fsync|fdatasync|sync_file_range)\\(");
  std::istringstream lines(calls);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(std::regex_search(line, changing)) << line;
    // It writes to its standard output and error alone (and a sanitizer to its pipes).
    if (line.find(" write(") != std::string::npos || line.find(" writev(") != std::string::npos) {
      // Allowed are descriptors 1 and 2, whatever they lead to, and any pipe: "
      // write(1</dev/null>" passes and " write(5</tmp/x>" doesn't.
      EXPECT_TRUE(std::regex_search(line, std::regex(" writev?\\(([12]<|[0-9]+<pipe:)"))) << line;
    }
  }
}

// The user may read the folder and its files but owns and may write none of them, so a check that
// needed a lock file or any other write there would fail.
TEST(ProgramCheck, ChecksAReadOnlyFolderOfAnotherUser) {
  const std::string user_1002 = asUser(1002);
  if (user_1002.empty()) GTEST_SKIP() << "needs root and setpriv";
  ScratchFolder folder;
  writeFile(folder / "lista.txt", kList);
  writeResults(folder / "uczen", kPrzez2, kPrzez8, kMaxmin);
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    ::chmod((folder / "uczen" / name).c_str(), 0444);
  }
  ::chmod((folder / "uczen").c_str(), 0555);
  const std::string contents = contentsOf(folder.path());
  // Access times are left out, since the check has to read these files and may set them.
  const std::string states = statesOf(folder.path(), false);
  const Invocation check = runProgram(folder, "--check=uczen lista.txt", "", "", user_1002);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(statesOf(folder.path(), false), states);
  EXPECT_EQ(contentsOf(folder.path()), contents);
}

// A list that can't be read again writes a numeral longer than a block to both results as it
// comes, and drops it where it doesn't belong: a check can't take back what it compared.
TEST(ProgramCheck, RefusesANumeralLongerThanItsBuffersFromAPipe) {
  ScratchFolder folder;
  // The numeral is 600001 ones long and odd, so it belongs in neither przez2.txt nor przez8.txt,
  // which are empty below. As the sole numeral it is both smallest and largest, hence "0\n0".
  writeFile(folder / "long.txt", std::string(600000, '1') + "1\n");
  writeResults(folder / "uczen", "", "", "0\n0");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  // The writer runs in the background because opening a pipe waits until its other end is opened
  // too; in the foreground, cat would keep the program from starting.
  const Invocation check =
      runProgram(folder, "--check=uczen -i pipe", "", "", "cat long.txt >pipe & ");
  EXPECT_EQ(check.status, 2);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err,
            "klasyfikator: pipe: a numeral this long can be checked only in a UTF-8 list read "
            "from a file (not a pipe, nor UTF-16)\n");
  // The same list from a file is checked without trouble, so it is the pipe and not the length
  // alone that makes the check refuse.
  EXPECT_EQ(runProgram(folder, "--check=uczen -i long.txt").status, 0);
}

TEST(ProgramCheck, AnswersAtOnceOnAHugeSparseFile) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", kList);
  writeResults(folder / "uczen", kPrzez2, kPrzez8, kMaxmin);
  // Growing the file to 2^34 bytes, 16 GiB, leaves a hole that reads as NUL bytes after the right
  // lines and takes next to no disk space where sparse files are supported. The shift is done in
  // uintmax_t, as an int of 32 bits would overflow.
  std::filesystem::resize_file(folder / "uczen" / "przez2.txt", std::uintmax_t{1} << 34);
  const Invocation check = runProgram(folder, "--check=uczen lista.txt");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("przez2.txt: not a text file"), std::string::npos) << check.out;
}

#endif

}  // namespace
