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
  Action action = Action::kClassify;
  RunSettings settings;          // where to read and write, and how many numerals
  bool limit_is_default = true;  // neither --count nor --all was given
  bool show_summary = false;     // --summary
};

// Parses `arguments` (without the program's name). Options may come in any order; a later
// value of an option replaces an earlier one. Throws UsageError for an unknown option, a missing
// or bad value, --count together with --all, or any argument that is not an option.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

// Returns the text that --help prints.
std::string_view helpText();
