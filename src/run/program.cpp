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
#include "run/command_line.hpp"
#include "run/report.hpp"
#include "run/run.hpp"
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
  // Returns the command line that `arguments` make, or nothing after telling why they are wrong.
  std::optional<CommandLine> parse(const std::vector<std::string>& arguments);
  // Does what `command` asks; returns the exit status.
  int act(const CommandLine& command);
  int classifyAndReport(const CommandLine& command);
  void tellOfAListNotOpened(const ListNotOpened& failure, const CommandLine& command);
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
// didn't start from a folder must.
RunSettings inFullPaths(RunSettings settings) {
  if (settings.input != InputFile::kStandardInput) {
    settings.input = platform::pathText(fullPath(platform::pathFromArgument(settings.input)));
  }
  settings.output_folder = fullPath(settings.output_folder.empty() ? std::filesystem::path(".")
                                                                   : settings.output_folder);
  return settings;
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
  const std::optional<CommandLine> command = parse(arguments);
  own_window_ =
      windowWaits(at_.console, windowWait(at_.wait_asked, command && command->settings.quiet));
  const int status = command ? act(*command) : kUsageError;
  if (own_window_) waitForEnter(at_.input, at_.errors);
  return status;
}

std::optional<CommandLine> Program::parse(const std::vector<std::string>& arguments) {
  try {
    return parseCommandLine(std::vector<std::string_view>(arguments.begin(), arguments.end()));
  } catch (const UsageError& error) {
    at_.errors << "klasyfikator: " << error.what() << '\n'
               << _("Try 'klasyfikator --help' for more information.\n");
    return std::nullopt;
  }
}

int Program::act(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::kShowHelp:
      return print(helpText());
    case CommandLine::Action::kShowVersion:
      return print("klasyfikator " KLASYFIKATOR_VERSION "\n" + std::string(_(kVersionNotes)));
    case CommandLine::Action::kClassify:
      break;
  }
  return classifyAndReport(command);
}

int Program::classifyAndReport(const CommandLine& command) {
  RunSettings settings = own_window_ ? inFullPaths(command.settings) : command.settings;
  const std::string list = listName(settings.input);
  try {
    settings.letters = at_.letters;
    settings.scan_path =
        chooseScanPath(at_.scan_asked ? std::optional<std::string>(at_.scan_asked) : std::nullopt,
                       featuresOfThisProcessor());
    const Classification result =
        runClassification(settings, settings.quiet ? nullptr : &at_.errors,
                          at_.errors_to_terminal && !settings.quiet ? &at_.errors : nullptr,
                          at_.files != nullptr ? *at_.files : platform::systemFileSystem());
    if (!settings.quiet) {
      printLines(
          runNotices(result, list, settings.limit, command.limit_is_default, settings.letters));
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
  } catch (const StrictRefusal& refusal) {
    // A first numeral with another byte is the refusal's own reason, told once: as the error.
    std::vector<std::string> others = otherByteNotices(refusal.found(), list, settings.letters);
    if (!refusal.found().first_other_bytes.empty()) others.erase(others.begin());
    if (!settings.quiet) printLines(others);
    at_.errors << "klasyfikator: " << refusal.what() << '\n';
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

// Tells of a list that can't be opened. Explorer hides a name's last ".txt", so a list missing
// beside a ".txt.txt" of its name is one saved with the extension typed in; the default list,
// missing, comes with how to name another or, in a window of its own, where to put it.
void Program::tellOfAListNotOpened(const ListNotOpened& failure, const CommandLine& command) {
  at_.errors << "klasyfikator: " << failure.what() << '\n';
  if (failure.error() != ENOENT) return;
  const std::filesystem::path list = fullPath(platform::pathFromArgument(command.settings.input));
  std::filesystem::path doubled = list;
  doubled += ".txt";
  std::error_code ignored;
  if (std::filesystem::is_regular_file(doubled, ignored)) {
    at_.errors << "klasyfikator: "
               << filled(
                      _("%s holds a file named %s, whose name ends in .txt twice (Explorer, "
                        "which hides the last .txt, shows it as %s); rename it so that its "
                        "whole name is %s\n"),
                      {platform::pathText(list.parent_path()),
                       platform::pathText(doubled.filename()), platform::pathText(list.filename()),
                       platform::pathText(list.filename())});
    return;
  }
  if (command.settings.input != kDefaultList) return;
  if (!own_window_) {
    at_.errors << "klasyfikator: "
               << filled(_("with no list named, the list is %s; name another with -i FILE or "
                           "as an argument (see 'klasyfikator --help')\n"),
                         {kDefaultList});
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
// name another.
void Program::tellOfAFolderNotWritable(const FolderNotWritable& failure,
                                       const CommandLine& command) {
  at_.errors << "klasyfikator: " << failure.what() << '\n';
  if (!command.settings.output_folder.empty()) return;
  at_.errors << "klasyfikator: "
             << _("the results are written into the working folder; name another with -o DIR "
                  "(see 'klasyfikator --help')\n");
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
