// klasyfikator: classifies a list of binary numerals and writes the results to three files.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classification/input_file.hpp"
#include "platform/console.hpp"
#include "platform/platform.hpp"
#include "run/command_line.hpp"
#include "run/report.hpp"
#include "run/run.hpp"
#include "scan/scan_paths.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kVersion =
    "klasyfikator " KLASYFIKATOR_VERSION
    "\n"
    "Copyright (C) 2026 the klasyfikator developers.\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Writes `text` to standard output; returns the exit status that its success deserves. A
// failure is told with `aftermath` after its reason.
int print(std::string_view text, std::string_view aftermath = "") {
  errno = 0;
  std::cout << text << std::flush;
  if (std::cout) return kSuccess;
  const int error = errno;
  std::cerr << "klasyfikator: standard output: "
            << (error != 0 ? std::strerror(error) : "write error") << aftermath << '\n';
  return kFailure;
}

// What a summary that can't be printed leaves true.
constexpr std::string_view kResultsStand = "; the results were written all the same";

void printLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) std::cerr << "klasyfikator: " << line << '\n';
}

// Returns the way to scan the list: the fastest this processor has, or the one that
// KLASYFIKATOR_SCAN names. Throws ScanPathError when the processor lacks what that one needs.
ScanPath scanPathOfThisRun() {
  const char* asked = std::getenv("KLASYFIKATOR_SCAN");
  return chooseScanPath(asked ? std::optional<std::string>(asked) : std::nullopt,
                        featuresOfThisProcessor());
}

// Tells of a list that can't be opened; when it is the default one and missing, says how to name
// another.
void tellOfAListNotOpened(const ListNotOpened& failure, const CommandLine& command) {
  std::cerr << "klasyfikator: " << failure.what() << '\n';
  if (command.settings.input != kDefaultList || failure.error() != ENOENT) return;
  std::cerr << "klasyfikator: with no list named, the list is " << kDefaultList
            << "; name another with -i FILE or as an argument (see 'klasyfikator --help')\n";
}

// Tells of an output folder that refuses new files; when it is the working folder, says how to
// name another.
void tellOfAFolderNotWritable(const FolderNotWritable& failure, const CommandLine& command) {
  std::cerr << "klasyfikator: " << failure.what() << '\n';
  if (!command.settings.output_folder.empty()) return;
  std::cerr << "klasyfikator: the results are written into the working folder; name another "
               "with -o DIR (see 'klasyfikator --help')\n";
}

// Runs the classification that `command` asks for and tells the user how it went; returns the
// exit status.
int classifyAndReport(const CommandLine& command) {
  const std::string list = listName(command.settings.input);
  try {
    RunSettings settings = command.settings;
    settings.scan_path = scanPathOfThisRun();
    const Classification result = runClassification(settings);
    if (!command.settings.quiet) {
      printLines(runNotices(result, list, settings.limit, command.limit_is_default));
    }
    switch (command.summary) {
      case CommandLine::Summary::kText:
        return print(summary(result), kResultsStand);
      case CommandLine::Summary::kJson:
        return print(summaryJson(result, list), kResultsStand);
      case CommandLine::Summary::kNone:
        break;
    }
    return kSuccess;
  } catch (const StrictRefusal& refusal) {
    if (!command.settings.quiet) printLines(otherByteNotices(refusal.found(), list));
    std::cerr << "klasyfikator: " << refusal.what() << '\n';
  } catch (const ListNotOpened& failure) {
    tellOfAListNotOpened(failure, command);
  } catch (const FolderNotWritable& failure) {
    tellOfAFolderNotWritable(failure, command);
  } catch (const std::exception& error) {
    std::cerr << "klasyfikator: " << error.what() << '\n';
  }
  return kFailure;
}

// How a run ended, as the window that may wait after it needs to know.
struct Ending {
  int status;
  bool quiet;
};

// Does what the command line asks.
Ending obeyCommandLine(int argc, char** argv) {
  CommandLine command;
  try {
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    command = parseCommandLine(std::vector<std::string_view>(arguments.begin(), arguments.end()));
  } catch (const UsageError& error) {
    std::cerr << "klasyfikator: " << error.what() << '\n'
              << "Try 'klasyfikator --help' for more information.\n";
    return {kUsageError, false};
  }
  switch (command.action) {
    case CommandLine::Action::kShowHelp:
      return {print(helpText()), false};
    case CommandLine::Action::kShowVersion:
      return {print(kVersion), false};
    case CommandLine::Action::kClassify:
      break;
  }
  return {classifyAndReport(command), command.settings.quiet};
}

}  // namespace

int main(int argc, char** argv) {
  platform::keepStandardStreamsOpen();
  platform::writeConsolesInUnicode();
  const Ending ending = obeyCommandLine(argc, argv);
  holdTheWindowIfItsOwn(platform::consoleFacts(),
                        windowWait(std::getenv("KLASYFIKATOR_WAIT"), ending.quiet), std::cin,
                        std::cerr);
  return ending.status;
}
