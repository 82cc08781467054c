// klasyfikator: classifies a list of binary numerals and writes the results to three files.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "platform.hpp"
#include "report.hpp"
#include "run.hpp"
#include "scan_paths.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Writes `text` to standard output; returns the exit status that its success deserves.
int print(std::string_view text) {
  std::cout << text << std::flush;
  if (std::cout) return kSuccess;
  std::cerr << "klasyfikator: standard output: write error\n";
  return kFailure;
}

// Returns the way to scan the list: the fastest this processor has, or the one that
// KLASYFIKATOR_SCAN names. Throws ScanPathError when the processor lacks what that one needs.
ScanPath scanPathOfThisRun() {
  const char* asked = std::getenv("KLASYFIKATOR_SCAN");
  return chooseScanPath(asked ? std::optional<std::string>(asked) : std::nullopt,
                        featuresOfThisProcessor());
}

// Runs the classification that `command` asks for and tells the user how it went; returns the
// exit status.
int classifyAndReport(const CommandLine& command) {
  try {
    RunSettings settings = command.settings;
    settings.scan_path = scanPathOfThisRun();
    const Classification result = runClassification(settings);
    if (!command.quiet) {
      for (const auto& notice : runNotices(result, command.settings.input, command.settings.limit,
                                           command.limit_is_default)) {
        std::cerr << "klasyfikator: " << notice << '\n';
      }
    }
    switch (command.summary) {
      case CommandLine::Summary::kText:
        return print(summary(result));
      case CommandLine::Summary::kJson:
        return print(summaryJson(result));
      case CommandLine::Summary::kNone:
        break;
    }
    return kSuccess;
  } catch (const std::exception& error) {
    std::cerr << "klasyfikator: " << error.what() << '\n';
    return kFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  try {
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    command = parseCommandLine(std::vector<std::string_view>(arguments.begin(), arguments.end()));
  } catch (const UsageError& error) {
    std::cerr << "klasyfikator: " << error.what() << '\n'
              << "Try 'klasyfikator --help' for more information.\n";
    return kUsageError;
  }
  switch (command.action) {
    case CommandLine::Action::kShowHelp:
      return print(helpText());
    case CommandLine::Action::kShowVersion:
      return print("klasyfikator " KLASYFIKATOR_VERSION "\n");
    case CommandLine::Action::kClassify:
      break;
  }
  return classifyAndReport(command);
}
