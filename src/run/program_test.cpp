/*
 * Runs the whole program in-process through runProgram() and compares its exit status and the
 * exact text on its two output streams. Each test lays out files in a scratch folder, then builds
 * a ProgramInFolder, whose constructor does the run, so the results can be read as soon as it
 * exists. The console facts passed in decide between a window of its own, which uses full paths
 * and waits for Enter, and a shared console, which does neither. File systems that wrap the
 * system's one stand in where a call has to fail.
 */
#include "run/program.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <new>
#include <sstream>

#include "faulty_file_system.hpp"
#include "results/scratch_names.hpp"
#include "test_support.hpp"

namespace {

using testing_support::ScratchFolder;
using testing_support::writeFile;

// The program run in-process in `folder`, its console as `console` describes it.
struct ProgramInFolder {
  // One line end answers the wait for Enter, so a run in a window of its own returns instead of
  // blocking.
  std::istringstream input{"\n"};
  std::ostringstream output;
  std::ostringstream errors;
  int status;

  ProgramInFolder(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                  const platform::ConsoleFacts& console, platform::FileSystem* files = nullptr)
      : ProgramInFolder(folder.path(), arguments, console, files) {}
  // Relative arguments, the default list and the default output folder all depend on the working
  // folder, so the run happens inside `folder`. The working folder belongs to the whole process:
  // it is put back afterwards, and two of these can't run at once on different threads. An empty
  // `program_folder` means that it is not known, and a window then writes its results into the
  // working folder.
  ProgramInFolder(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                  const platform::ConsoleFacts& console, platform::FileSystem* files = nullptr,
                  const std::filesystem::path& program_folder = {}) {
    const auto started_in = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ProgramSurroundings surroundings{input, output, errors, console};
    surroundings.files = files;
    surroundings.program_folder = program_folder;
    status = runProgram(arguments, surroundings);
    std::filesystem::current_path(started_in);
  }
};

// A program double-clicked in Explorer: its own console, which it reads and writes.
const platform::ConsoleFacts kDoubleClicked{1, true, true, true};
// A program started from a console that others share, or with no console at all.
const platform::ConsoleFacts kFromAConsole{2, true, true, false};

// Goes through the same pathText() as the program's messages, so that expected and actual paths
// are spelled alike on every platform.
std::string fullPathOf(const std::filesystem::path& path) {
  return platform::pathText(std::filesystem::absolute(path));
}

TEST(ProgramInItsOwnWindow, SaysWhatItWroteWhereAndWaits) {
  ScratchFolder folder;
  // The values are 6, 7, 8 and 1: 6 and 8 are even, 8 alone is divisible by 8, the smallest is at
  // position 3 and the largest at position 2, counting from 0.
  writeFile(folder / "Dane_PR2" / "liczby.txt", "0110\n111\n1000\n1\n");
  ProgramInFolder run(folder, {}, kDoubleClicked);
  EXPECT_EQ(run.status, 0) << run.errors.str();
  EXPECT_EQ(run.output.str(),
            "Classified 4 numerals of the list " + fullPathOf(folder / "Dane_PR2" / "liczby.txt") +
                "\nResults written to " + fullPathOf(folder.path()) +
                ":\n"
                "  przez2.txt  2 numerals of even value\n"
                "  przez8.txt  1 numeral of a value divisible by 8\n"
                "  maxmin.txt  the positions of the smallest (3) and the largest value (2)\n");
  // The note about the short list goes to the errors, not into the report, and the prompt comes
  // last, without a line end after it.
  EXPECT_EQ(run.errors.str(), "klasyfikator: " + fullPathOf(folder / "Dane_PR2" / "liczby.txt") +
                                  ": note: the list holds only 4 numerals, fewer than the "
                                  "default 1000; all were classified\n"
                                  "Press Enter to close this window. ");
}

TEST(ProgramInItsOwnWindow, NamesAMissingListByItsFullPathAndSaysWhereToPutIt) {
  ScratchFolder folder;
  // The cases follow the order in which the program looks: a doubled .txt first, then a file with
  // the same stem, and only when neither is there the advice on where to put the default list. The
  // doubled name is to become "liczby" because Explorer shows liczby.txt.txt as liczby.txt and
  // keeps the hidden .txt when it is renamed, which leaves liczby.txt.
  const struct {
    std::string what;
    std::string file;  // made in the folder beforehand, if any
    std::string advice;
  } cases[] = {
      {"no folder for the list", "",
       "make a folder named Dane_PR2 in " + fullPathOf(folder.path()) +
           ", save the list in it as liczby.txt and start klasyfikator again"},
      {"an empty folder", "Dane_PR2/",
       "save the list in that folder as liczby.txt and start klasyfikator again"},
      {"the list saved with its extension typed in", "Dane_PR2/liczby.txt.txt",
       fullPathOf(folder / "Dane_PR2") +
           " holds a file named liczby.txt.txt, whose name ends in .txt twice (Explorer, which "
           "hides the last .txt, shows it as liczby.txt); in Explorer, rename it to liczby"},
      {"the list saved without .txt", "Dane_PR2/liczby",
       fullPathOf(folder / "Dane_PR2") +
           " holds a file named liczby, without .txt at the end of its name; rename it to "
           "liczby.txt"},
      {"the list saved by WordPad", "Dane_PR2/liczby.rtf",
       fullPathOf(folder / "Dane_PR2") +
           " holds liczby.rtf, which is not plain text: open it in the program that made it and "
           "save it as plain text named liczby.txt"},
  };
  for (const auto& c : cases) {
    // Each case starts without the folder; a file left by the one before would change the advice.
    std::filesystem::remove_all(folder / "Dane_PR2");
    // A name ending in a slash asks for an empty folder, any other for a file, and an empty name
    // for nothing at all.
    if (c.file.ends_with('/')) std::filesystem::create_directories(folder / c.file);
    if (!c.file.empty() && !c.file.ends_with('/')) writeFile(folder / c.file, "1\n");
    ProgramInFolder run(folder, {}, kDoubleClicked);
    EXPECT_EQ(run.status, 1) << c.what;
    const std::string list = fullPathOf(folder / "Dane_PR2" / "liczby.txt");
    // Compares the whole text, so a second piece of advice on top of the expected one would fail
    // the case too.
    EXPECT_EQ(run.errors.str(), "klasyfikator: " + list + ": " + platform::describeError(ENOENT) +
                                    "\nklasyfikator: " + c.advice +
                                    "\nPress Enter to close this window. ")
        << c.what;
    EXPECT_EQ(run.output.str(), "") << c.what;
  }
}

// Explorer runs a program in a .zip from a temporary folder named after the .zip, where the list
// is not and the results would be lost.
TEST(ProgramInItsOwnWindow, StartedFromInsideAZipSaysToUnpackItFirst) {
  ScratchFolder scratch;
  // The .ZIP is in capitals and is not the last step of the path, so the test needs both the
  // comparison without case and the look at every step.
  const auto inside = scratch / "Temp1_klasyfikator-1.0.0-win32.ZIP" / "klasyfikator-1.0.0-win32";
  // With the list's folder there, the program would otherwise advise saving the list in it, where
  // it would be lost; the .zip has to be noticed first.
  std::filesystem::create_directories(inside / "Dane_PR2");
  ProgramInFolder run(inside, {}, kDoubleClicked);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.str().find(
                "\nklasyfikator: klasyfikator was started from inside the .zip, in a temporary "
                "folder: unpack the .zip first (right-click it, Extract All), then start "
                "klasyfikator.exe in the folder it makes\n"),
            std::string::npos)
      << run.errors.str();
}

// A list dropped on the program has its results beside the program, wherever Explorer starts it
// and wherever the list is; from a console, in the working folder, as always.
// A file system on which a check's przez8.txt can't be opened, the first read of maxmin.txt
// fails, and the third of przez2.txt, which comes once the expected text has ended.
class RefusingResults final : public platform::FileSystemWrapper {
 public:
  RefusingResults() : FileSystemWrapper(platform::systemFileSystem()) {}
  platform::Descriptor openSharedWithoutFollowing(const platform::Folder& folder,
                                                  const std::filesystem::path& name) override {
    // Fails as the system's call does, with -1 and the reason in errno, which the report then puts
    // into words.
    if (name == "przez8.txt") {
      errno = EACCES;
      return -1;
    }
    const platform::Descriptor file = FileSystemWrapper::openSharedWithoutFollowing(folder, name);
    // The number of reads that succeed before the failing one: 0 fails the first, 2 the third.
    // Assigning, not inserting, starts the count afresh when the system hands out the same
    // descriptor again.
    reads_left_[file] = name == "maxmin.txt" ? 0 : 2;
    return file;
  }
  long readSome(platform::Descriptor file, char* buffer, std::size_t capacity) override {
    const auto left = reads_left_.find(file);
    // The count is compared before it is lowered, so 2 lets two reads through and fails the next.
    // A descriptor that wasn't opened through the override above has no entry and is read as
    // usual.
    if (left != reads_left_.end() && left->second-- == 0) {
      errno = EIO;
      return -1;
    }
    return FileSystemWrapper::readSome(file, buffer, capacity);
  }

 private:
  std::map<platform::Descriptor, int> reads_left_;  // before the one that fails
};

TEST(ProgramFromAConsole, ChecksAResultThatCantBeOpenedOrReadAsADifference) {
  ScratchFolder folder;
  // The values are 8 and 3, so the three files below hold just what a correct run gives: 1000 in
  // the first two, then position 1 for the smallest and 0 for the largest. Whatever the check
  // reports comes from the failing calls alone.
  writeFile(folder / "lista.txt", "1000\n11\n");
  writeFile(folder / "uczen" / "przez2.txt", "1000" + std::string(platform::kLineEnd));
  writeFile(folder / "uczen" / "przez8.txt", "1000" + std::string(platform::kLineEnd));
  writeFile(folder / "uczen" / "maxmin.txt", "1" + std::string(platform::kLineEnd) + "0");
  RefusingResults files;
  const ProgramInFolder check(folder, {"--check=uczen", "lista.txt"}, kFromAConsole, &files);
  // A result that can't be read counts as one that differs, status 1; status 2 would say that the
  // check itself couldn't be done.
  EXPECT_EQ(check.status, 1) << check.errors.str();
  EXPECT_EQ(check.output.str(),
            "uczen:\n  przez2.txt: can't be read: " + platform::describeError(EIO) +
                "\n  przez8.txt: can't be opened: " + platform::describeError(EACCES) +
                "\n  maxmin.txt: can't be read: " + platform::describeError(EIO) +
                "\nFolders that agree: 0 of 1\n");
}

// Folders dropped on the program are checked against the list beside it, and nothing is written.
TEST(ProgramInItsOwnWindow, ChecksDroppedFoldersAgainstTheListBesideTheProgram) {
  ScratchFolder folder;
  writeFile(folder / "program" / "Dane_PR2" / "liczby.txt", "1000\n11\n");
  const std::string line_end(platform::kLineEnd);
  writeFile(folder / "uczen1" / "przez2.txt", "1000" + line_end);
  writeFile(folder / "uczen1" / "przez8.txt", "1000" + line_end);
  writeFile(folder / "uczen1" / "maxmin.txt", "1" + line_end + "0");
  // The second folder has one right file and lacks two, so the report has to tell its files one by
  // one, and the status is 1.
  writeFile(folder / "uczen2" / "przez2.txt", "1000" + line_end);
  // Kept apart from the program's folder and left empty, so that a list looked for in the wrong
  // place isn't found and a file written here shows up below.
  std::filesystem::create_directory(folder / "working");
  const ProgramInFolder window(folder / "working",
                               {(folder / "uczen1").string(), (folder / "uczen2").string()},
                               kDoubleClicked, nullptr, folder / "program");
  EXPECT_EQ(window.status, 1) << window.errors.str();
  EXPECT_EQ(window.output.str(),
            fullPathOf(folder / "uczen1") + ": all three files agree\n" +
                fullPathOf(folder / "uczen2") +
                ":\n  przez2.txt: agrees\n  przez8.txt: missing\n  maxmin.txt: missing\n"
                "Folders that agree: 1 of 2\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder / "working"));
  // From a console a folder is no list, and nothing is checked.
  const ProgramInFolder console(folder / "working", {(folder / "uczen1").string()}, kFromAConsole,
                                nullptr, folder / "program");
  // Status 1 and not 2: the single folder is taken as the name of a list, and the run then fails
  // on it.
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.output.str(), "");
}

TEST(ProgramInItsOwnWindow, WritesADroppedListsResultsBesideTheProgram) {
  ScratchFolder folder;
  // Three separate folders, so that where the results land tells which rule chose the place:
  // beside the program, the working folder or the list's own.
  for (const char* sub : {"program", "working", "student"}) {
    std::filesystem::create_directory(folder / sub);
  }
  const std::filesystem::path list = folder / "student" / "liczby.txt";
  writeFile(list, "1000\n");
  const auto resultsIn = [](const std::filesystem::path& where) {
    return std::filesystem::exists(where / "przez2.txt");
  };
  // The window's run comes first: the console's run writes into the working folder, and its files
  // would break the check that the window left nothing there.
  const ProgramInFolder window(folder / "working", {list.string()}, kDoubleClicked, nullptr,
                               folder / "program");
  EXPECT_EQ(window.status, 0) << window.errors.str();
  EXPECT_TRUE(resultsIn(folder / "program"));
  EXPECT_FALSE(resultsIn(folder / "working") || resultsIn(folder / "student"));
  EXPECT_NE(
      window.output.str().find("Results written to " + fullPathOf(folder / "program") + ":\n"),
      std::string::npos)
      << window.output.str();
  const ProgramInFolder console(folder / "working", {list.string()}, kFromAConsole, nullptr,
                                folder / "program");
  EXPECT_TRUE(resultsIn(folder / "working"));
  EXPECT_FALSE(resultsIn(folder / "student"));
}

// What a window's user is told to do needs no option: the window takes none.
TEST(ProgramInItsOwnWindow, AdvisesWithoutOptions) {
  ScratchFolder folder;
  writeFile(folder / "Dane_PR2" / "liczby.txt", "1\n");
  writeFile(folder / "a.txt", "1\n");
  writeFile(folder / "b.txt", "1\n");
  int opens = 0;  // the list's first, then the record's, refused as on a read-only stick
  // Opens alone are counted, since && skips the increment for other calls. The first gets 0, no
  // fault, so the list is read; each later one gets EROFS, so the run fails on its output folder
  // and not on its list.
  testing_support::FaultyFileSystem read_only([&](testing_support::FileCall call) {
    return call == testing_support::FileCall::kOpen && ++opens > 1 ? EROFS : 0;
  });
  const struct {
    std::string what;
    std::vector<std::string> arguments;
    platform::FileSystem* files;
    std::string window_advice, console_advice;
  } cases[] = {
      {"a folder where nothing can be written",
       {},
       &read_only,
       "the results are written beside the program: copy it, with its Dane_PR2 folder, into a "
       "folder of your own (such as Documents) and start it there",
       "the results are written into the working folder; name another with -o DIR (see "
       "'klasyfikator --help')"},
      {"two lists dropped on it",
       {"a.txt", "b.txt"},
       nullptr,
       "drop one list at a time on the program",
       "Try 'klasyfikator --help' for more information."},
  };
  for (const auto& c : cases) {
    // Both runs of a case share the counter through the lambda's reference. Without a reset before
    // each, the list itself would be refused and another message would come.
    opens = 0;
    const ProgramInFolder window(folder, c.arguments, kDoubleClicked, c.files);
    // The two cases fail with different statuses, 1 for the folder and 2 for the command line, so
    // the test asks only for a failure.
    EXPECT_NE(window.status, 0) << c.what;
    // The prompt right after the advice shows that the advice is the last thing told before the
    // wait.
    EXPECT_NE(window.errors.str().find("klasyfikator: " + c.window_advice + "\nPress Enter"),
              std::string::npos)
        << c.what << ": " << window.errors.str();
    // Catches any long option in the window's text, the pointer to --help among them.
    EXPECT_EQ(window.errors.str().find("--"), std::string::npos) << window.errors.str();
    opens = 0;
    const ProgramInFolder console(folder, c.arguments, kFromAConsole, c.files);
    // Nothing may follow the advice, which also shows that no prompt is printed here.
    EXPECT_TRUE(console.errors.str().ends_with(c.console_advice + "\n"))
        << c.what << ": " << console.errors.str();
  }
}

TEST(ProgramFromAConsole, KeepsItsNamesAsGivenAndDoesntWait) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt.txt", "1\n");
  ProgramInFolder missing(folder, {"lista.txt"}, kFromAConsole);
  // The error repeats the name as it was typed, while the advice gives the folder in full. Unlike
  // in a window, the user is told the whole name, lista.txt, since a console hides no extension.
  EXPECT_EQ(missing.errors.str(), "klasyfikator: lista.txt: " + platform::describeError(ENOENT) +
                                      "\nklasyfikator: " + fullPathOf(folder.path()) +
                                      " holds a file named lista.txt.txt, whose name ends in "
                                      ".txt twice (Explorer, which hides the last .txt, shows "
                                      "it as lista.txt); rename it so that its whole name is "
                                      "lista.txt\n");
  ProgramInFolder found(folder, {"-a", "lista.txt.txt"}, kFromAConsole);
  EXPECT_EQ(found.status, 0);
  // With -a, a list of one numeral draws no note about the default 1000, and without a summary
  // asked for a successful run prints nothing.
  EXPECT_EQ(found.output.str() + found.errors.str(), "");
}

// Every note and warning goes where the program is told to write them, in the order of events:
// a double-clicked window's report depends on it.
TEST(ProgramFromAConsole, TellsEveryNoteOnItsOwnErrorStream) {
  ScratchFolder folder;
  writeFile(folder / "lista.txt", "1\n");
  // A record holding no more than these few bytes counts as one from a run that had written
  // nothing yet, so it is removed with a note.
  writeFile(folder / scratch_names::recordName("00000000000dead0").string(), "klasyf");
  ProgramInFolder run(folder, {"lista.txt"}, kFromAConsole);
  EXPECT_EQ(run.status, 0);
  // The record is dealt with before the list's length is known, so its note comes first. The
  // folder appears as ".", since a console run doesn't turn it into a full path.
  EXPECT_EQ(run.errors.str(),
            "klasyfikator: .: note: removed .klasyfikator-00000000000dead0.record, left by a run "
            "killed before it wrote anything\n"
            "klasyfikator: lista.txt: note: the list holds only 1 numeral, fewer than the default "
            "1000; it was classified\n");
}

// Memory runs out in a call that a test can make throw as a system out of memory would.
TEST(ProgramFromAConsole, TellsOfMemoryRunningOutInItsOwnWords) {
  struct WithoutMemory final : platform::FileSystemWrapper {
    WithoutMemory() : FileSystemWrapper(platform::systemFileSystem()) {}
    platform::Descriptor openForReading(const std::filesystem::path&) override {
      // Thrown from the call that opens the list, it passes up through the run to the program's
      // own handler for bad_alloc, which stands before the one for std::exception. In the other
      // order the user would see the library's what() in place of "memory exhausted".
      throw std::bad_alloc();
    }
  } files;
  ScratchFolder folder;
  writeFile(folder / "lista.txt", "1\n");
  ProgramInFolder run(folder, {"lista.txt"}, kFromAConsole, &files);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.str(), "klasyfikator: memory exhausted\n");
}

}  // namespace
