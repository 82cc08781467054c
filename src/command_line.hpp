// The command line: what the user asked for, parsed from the program's arguments.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run.hpp"

// A command line that can't be obeyed; what() names the problem.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the user asked for.
struct CommandLine {
  enum class Action { kClassify, kShowHelp, kShowVersion };
  enum class Summary { kNone, kText, kJson };
  Action action = Action::kClassify;
  RunSettings settings;              // where to read and write, how many numerals, how strictly
  bool limit_is_default = true;      // neither --count nor --all was given
  Summary summary = Summary::kNone;  // --summary, or --json
  bool quiet = false;                // --quiet: no warnings, no notes
};

// Parses `arguments` (without the program's name). Options may come in any order; a later
// value of an option replaces an earlier one. Throws UsageError for an unknown option, a missing
// or bad value, --count together with --all, or any argument that is not an option.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

// Returns the text that --help prints.
std::string_view helpText();
