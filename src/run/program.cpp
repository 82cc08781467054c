#include "run/program.hpp"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "classification/input_file.hpp"
#include "platform/console.hpp"
#include "run/check_report.hpp"
#include "run/check_run.hpp"
#include "run/command_line.hpp"
#include "run/report.hpp"
#include "run/run.hpp"
#include "scan/block_scan.hpp"
#include "scan/scan_paths.hpp"
#include "text/translation.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// What --version prints after the program's name and version.
constexpr const char* kVersionNotes =
    N_("Copyright (C) 2026 the klasyfikator developers.\n"
       "License MIT: <https://opensource.org/license/mit>.\n"
       "This is free software: you are free to change and redistribute it.\n"
       "There is NO WARRANTY, to the extent permitted by law.\n");

// What a summary that can't be printed leaves true.
constexpr const char* kResultsStand = N_("; the results were written all the same");

// One run of the program: the command line it obeys and where it tells of it.
class Program {
 public:
  explicit Program(const ProgramSurroundings& surroundings) : at_(surroundings) {}

  // Does what `arguments` ask; returns the exit status.
  int obey(const std::vector<std::string>& arguments);

 private:
  // Does what `command` asks; returns the exit status.
  int act(const CommandLine& command);
  int classifyAndReport(const CommandLine& command);
  int checkAndReport(const CommandLine& command);
  RunSettings settingsToRun(const CommandLine& command) const;
  BlockScan chosenScan() const;
  void tellOfAListNotOpened(const ListNotOpened& failure, const CommandLine& command);
  void tellWhereTheDefaultListGoes(const std::filesystem::path& list);
  void tellOfAFolderNotWritable(const FolderNotWritable& failure, const CommandLine& command);
  void printLines(const std::vector<std::string>& lines);
  int print(std::string_view text, const char* aftermath = "");

  const ProgramSurroundings& at_;
  bool own_window_ = false;  // the window closes with the program, which waits for Enter
};

// Returns `path` as a full path, without the "." steps that a relative one began with.
std::filesystem::path fullPath(const std::filesystem::path& path) {
  std::filesystem::path full;
  for (const auto& step : std::filesystem::absolute(path)) {
    if (step != ".") full /= step;
  }
  return full;
}

// Returns `settings` naming its list and folder by their full paths, as a window that its user
// didn't start from a folder must. A list dropped on the program has its results beside the
// program, as the list it finds by itself has: the working folder of a drop is Explorer's
// choice, and the list's own folder may hold someone else's results.
RunSettings inFullPaths(RunSettings settings, const std::filesystem::path& program_folder) {
  const bool list_named = settings.input != kDefaultList && settings.input != kStandardInputPath;
  if (settings.input != kStandardInputPath) {
    settings.input = platform::pathText(fullPath(platform::pathFromArgument(settings.input)));
  }
  if (settings.output_folder.empty()) {
    settings.output_folder = list_named && !program_folder.empty() ? program_folder : ".";
  }
  settings.output_folder = fullPath(settings.output_folder);
  return settings;
}

// Returns the check of the folders that `arguments` name, when there are some and each is a
// folder: what a window of its own does with folders dropped on the program. They are checked
// against the list beside the program, in `program_folder`, as a run reads it by default.
std::optional<CommandLine> checkOfDroppedFolders(const std::vector<std::string>& arguments,
                                                 const std::filesystem::path& program_folder) {
  CommandLine check;
  check.action = CommandLine::Action::kCheck;
  for (const std::string& argument : arguments) {
    const std::filesystem::path folder = platform::pathFromArgument(argument);
    std::error_code failed;
    if (argument.starts_with('-') || !std::filesystem::is_directory(folder, failed)) {
      return std::nullopt;
    }
    check.check_folders.push_back(fullPath(folder));
  }
  if (check.check_folders.empty()) return std::nullopt;
  if (!program_folder.empty()) {
    check.settings.input =
        platform::pathText(program_folder / platform::pathFromArgument(kDefaultList));
  }
  return check;
}

// Returns what a window of its own shows after a run that `settings` asked for: which list was
// classified and what each result holds, every file by its full path.
std::string windowReport(const Classification& result, const RunSettings& settings) {
  const Tally& tally = result.tally;
  return filled(translatedPlural("Classified %s numeral of the list %s\n",
                                 "Classified %s numerals of the list %s\n", tally.classified),
                {std::to_string(tally.classified), listName(settings.input)}) +
         filled(_("Results written to %s:\n"), {platform::pathText(settings.output_folder)}) +
         "  przez2.txt  " +
         countOf("%s numeral of even value", "%s numerals of even value", tally.even) +
         "\n  przez8.txt  " +
         countOf("%s numeral of a value divisible by 8", "%s numerals of a value divisible by 8",
                 tally.divisible_by_8) +
         "\n  maxmin.txt  " +
         filled(
             _("the positions of the smallest (%s) and the largest value (%s)"),
             {std::to_string(result.smallest.position), std::to_string(result.largest.position)}) +
         "\n";
}

int Program::obey(const std::vector<std::string>& arguments) {
  std::string usage_error;
  std::optional<CommandLine> command;
  try {
    command = parseCommandLine(std::vector<std::string_view>(arguments.begin(), arguments.end()));
  } catch (const UsageError& error) {
    usage_error = error.what();
  }
  // Folders dropped on the program are checked, against the list beside it.
  if (!command && windowWaits(at_.console, windowWait(at_.wait_asked, false))) {
    command = checkOfDroppedFolders(arguments, at_.program_folder);
  }
  own_window_ =
      windowWaits(at_.console, windowWait(at_.wait_asked, command && command->settings.quiet));
  int status = kUsageError;
  if (command) {
    status = act(*command);
  } else {
    // Files dropped on the program are its arguments: in its own window, more than one is the
    // likely fault.
    at_.errors << "klasyfikator: " << usage_error << '\n';
    if (own_window_) {
      at_.errors << "klasyfikator: " << _("drop one list at a time on the program\n");
    } else {
      at_.errors << _("Try 'klasyfikator --help' for more information.\n");
    }
  }
  if (own_window_) waitForEnter(at_.input, at_.errors);
  return status;
}

int Program::act(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::kShowHelp:
      return print(helpText());
    case CommandLine::Action::kShowVersion:
      return print("klasyfikator " KLASYFIKATOR_VERSION "\n" + std::string(_(kVersionNotes)));
    case CommandLine::Action::kCheck:
      return checkAndReport(command);
    case CommandLine::Action::kClassify:
      break;
  }
  return classifyAndReport(command);
}

// Returns the settings that `command` asks for, in the surroundings given: a window of its own
// names its files by their full paths.
RunSettings Program::settingsToRun(const CommandLine& command) const {
  RunSettings settings =
      own_window_ ? inFullPaths(command.settings, at_.program_folder) : command.settings;
  settings.letters = at_.letters;
  return settings;
}

// Returns the scan of the path that KLASYFIKATOR_SCAN asks for, or else the fastest that this
// processor can take. Throws ScanPathError for a path that it names and this can't take.
BlockScan Program::chosenScan() const {
  return BlockScan(
      chooseScanPath(at_.scan_asked ? std::optional<std::string>(at_.scan_asked) : std::nullopt,
                     featuresOfThisProcessor()));
}

int Program::checkAndReport(const CommandLine& command) {
  RunSettings settings = settingsToRun(command);
  try {
    settings.scan = chosenScan();
    const CheckReport report = checkResults(
        settings, command.check_folders, command.exact, settings.quiet ? nullptr : &at_.errors,
        at_.files != nullptr ? *at_.files : platform::systemFileSystem());
    const std::string list = listName(settings.input);
    if (!settings.quiet) {
      printLines(runNotices(report.classification, list, settings.limit, command.limit_is_default));
    }
    const bool json = command.summary == CommandLine::Summary::kJson;
    if (print(json ? checkReportJson(report, listNameInJson(settings.input))
                   : checkReportText(report, settings.letters)) != kSuccess) {
      return kUsageError;
    }
    switch (outcomeOf(report)) {
      case CheckOutcome::kAllAgree:
        return kSuccess;
      case CheckOutcome::kSomeDiffer:
        return kFailure;
      case CheckOutcome::kSomeUnchecked:
        return kUsageError;
    }
  } catch (const std::bad_alloc&) {
    at_.errors << "klasyfikator: " << _("memory exhausted") << '\n';
  } catch (const std::exception& error) {
    at_.errors << "klasyfikator: " << error.what() << '\n';
  }
  return kUsageError;
}

int Program::classifyAndReport(const CommandLine& command) {
  RunSettings settings = settingsToRun(command);
  const std::string list = listName(settings.input);
  try {
    settings.scan = chosenScan();
    const Classification result =
        runClassification(settings, settings.quiet ? nullptr : &at_.errors,
                          at_.errors_to_terminal && !settings.quiet ? &at_.errors : nullptr,
                          at_.files != nullptr ? *at_.files : platform::systemFileSystem());
    if (!settings.quiet) {
      printLines(runNotices(result, list, settings.limit, command.limit_is_default));
    }
    if (own_window_ && print(windowReport(result, settings), kResultsStand) != kSuccess) {
      return kFailure;
    }
    switch (command.summary) {
      case CommandLine::Summary::kText:
        return print(summary(result, settings.letters), kResultsStand);
      case CommandLine::Summary::kJson:
        return print(summaryJson(result, listNameInJson(settings.input)), kResultsStand);
      case CommandLine::Summary::kNone:
        break;
    }
    return kSuccess;
  } catch (const ListNotOpened& failure) {
    tellOfAListNotOpened(failure, command);
  } catch (const FolderNotWritable& failure) {
    tellOfAFolderNotWritable(failure, command);
  } catch (const std::bad_alloc&) {
    at_.errors << "klasyfikator: " << _("memory exhausted") << '\n';
  } catch (const std::exception& error) {
    at_.errors << "klasyfikator: " << error.what() << '\n';
  }
  return kFailure;
}

// A file beside the missing `list` that its user likely meant it to be: one of the same name
// without ".txt", or another program's document of that name ("liczby.rtf").
std::optional<std::filesystem::path> lookAlikeOf(const std::filesystem::path& list) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(list.parent_path(), failed)) {
    const std::filesystem::path name = entry.path().filename();
    if (name != list.filename() && name.stem() == list.stem() && entry.is_regular_file(failed)) {
      return name;
    }
  }
  return std::nullopt;
}

// Whether `path` lies inside a .zip: Explorer runs a program from a .zip in a temporary folder
// named after it, where nothing the program writes is kept.
bool insideAZip(const std::filesystem::path& path) {
  for (const auto& step : path) {
    std::string name = platform::pathText(step);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name.ends_with(".zip")) return true;
  }
  return false;
}

// Tells of a list that can't be opened, and what the user can do, in words that fit where they
// are: a window of its own is Explorer's user's, who types no option. Explorer hides a name's
// last ".txt", so a list missing beside a ".txt.txt" of its name is one saved with the extension
// typed in.
void Program::tellOfAListNotOpened(const ListNotOpened& failure, const CommandLine& command) {
  at_.errors << "klasyfikator: " << failure.what() << '\n';
  if (failure.error() != ENOENT) return;
  const std::filesystem::path list = fullPath(platform::pathFromArgument(command.settings.input));
  const std::string folder = platform::pathText(list.parent_path());
  const std::string name = platform::pathText(list.filename());
  std::filesystem::path doubled = list;
  doubled += ".txt";
  std::error_code ignored;
  if (std::filesystem::is_regular_file(doubled, ignored)) {
    const std::string shown = platform::pathText(doubled.filename());
    at_.errors << "klasyfikator: "
               << (own_window_
                       ? filled(_("%s holds a file named %s, whose name ends in .txt twice "
                                  "(Explorer, which hides the last .txt, shows it as %s); in "
                                  "Explorer, rename it to %s\n"),
                                {folder, shown, name, platform::pathText(list.stem())})
                       : filled(_("%s holds a file named %s, whose name ends in .txt twice "
                                  "(Explorer, which hides the last .txt, shows it as %s); rename "
                                  "it so that its whole name is %s\n"),
                                {folder, shown, name, name}));
    return;
  }
  if (const auto look_alike = lookAlikeOf(list)) {
    const std::string shown = platform::pathText(*look_alike);
    at_.errors << "klasyfikator: "
               << (look_alike->extension().empty()
                       ? filled(_("%s holds a file named %s, without .txt at the end of its name; "
                                  "rename it to %s\n"),
                                {folder, shown, name})
                       : filled(_("%s holds %s, which is not plain text: open it in the program "
                                  "that made it and save it as plain text named %s\n"),
                                {folder, shown, name}));
    return;
  }
  if (command.settings.input == kDefaultList) tellWhereTheDefaultListGoes(list);
}

// Tells where the default list, missing at `list` (its full path), is to be put: in a window of
// its own, where in Explorer; elsewhere, how to name another.
void Program::tellWhereTheDefaultListGoes(const std::filesystem::path& list) {
  std::error_code ignored;
  if (!own_window_) {
    at_.errors << "klasyfikator: "
               << filled(_("with no list named, the list is %s; name another with -i FILE or "
                           "as an argument (see 'klasyfikator --help')\n"),
                         {kDefaultList});
  } else if (insideAZip(list)) {
    at_.errors << "klasyfikator: "
               << _("klasyfikator was started from inside the .zip, in a temporary folder: "
                    "unpack the .zip first (right-click it, Extract All), then start "
                    "klasyfikator.exe in the folder it makes\n");
  } else if (std::filesystem::is_directory(list.parent_path(), ignored)) {
    at_.errors << "klasyfikator: "
               << _("save the list in that folder as liczby.txt and start klasyfikator again\n");
  } else {
    at_.errors << "klasyfikator: "
               << filled(_("make a folder named Dane_PR2 in %s, save the list in it as "
                           "liczby.txt and start klasyfikator again\n"),
                         {platform::pathText(list.parent_path().parent_path())});
  }
}

// Tells of an output folder that refuses new files; when it is the working folder, says how to
// have them written elsewhere: by naming another, or in a window of its own (double-clicked
// where no one may write, as on a read-only stick) by starting the program somewhere else.
void Program::tellOfAFolderNotWritable(const FolderNotWritable& failure,
                                       const CommandLine& command) {
  at_.errors << "klasyfikator: " << failure.what() << '\n';
  if (!command.settings.output_folder.empty()) return;
  at_.errors << "klasyfikator: "
             << (own_window_
                     ? _("the results are written beside the program: copy it, with its "
                         "Dane_PR2 folder, into a folder of your own (such as Documents) and "
                         "start it there\n")
                     : _("the results are written into the working folder; name another with -o "
                         "DIR (see 'klasyfikator --help')\n"));
}

void Program::printLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) at_.errors << "klasyfikator: " << line << '\n';
}

// Writes `text` to the output; returns the exit status that its success deserves. A failure is
// told with `aftermath` after its reason.
int Program::print(std::string_view text, const char* aftermath) {
  errno = 0;
  at_.output << text << std::flush;
  if (at_.output) return kSuccess;
  const int error = errno;
  at_.errors << "klasyfikator: " << _("standard output") << ": "
             << (error != 0 ? platform::describeError(error) : _("write error"))
             << (*aftermath != '\0' ? _(aftermath) : "") << '\n';
  return kFailure;
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, const ProgramSurroundings& surroundings) {
  return Program(surroundings).obey(arguments);
}
