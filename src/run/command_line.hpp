// The command line: what the user asked for, parsed from the program's arguments.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_settings.hpp"

// A command line that can't be obeyed; what() names the problem.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the user asked for.
struct CommandLine {
  enum class Action { kClassify, kCheck, kShowHelp, kShowVersion };
  enum class Summary { kNone, kText, kJson };
  Action action = Action::kClassify;
  RunSettings settings;              // where to read and write, how many numerals, how strictly
  bool limit_is_default = true;      // neither --count nor --all was given
  Summary summary = Summary::kNone;  // --summary, or --json
  std::vector<std::filesystem::path> check_folders;  // --check: the folders, in order
  bool exact = false;                                // --exact

  bool operator==(const CommandLine&) const = default;
};

// An option of the command line. `id` is its short name, or 256 and up for a long option alone.
struct OptionSpec {
  int id;
  const char* long_name;
  bool takes_value;
};

// Returns every option, in the order --help lists them. Valid for the life of the program.
std::span<const OptionSpec> optionTable();

// Parses `arguments` (without the program's name) as GNU getopt_long() does: options in any
// order and long ones by any unambiguous abbreviation, among them at most one operand, which
// names the list as --input does; "--" ends the options. A later value of an option replaces an
// earlier one; --help and --version act when met, and what follows them is not looked at. On
// Windows "/?" before any "--" asks for help too.
// Throws UsageError, in GNU getopt's words where it has them, for an unknown or ambiguous option,
// a missing or bad value, an empty name, --count together with --all, a second operand, a list
// named both by --input and as an operand, --check with an option that only concerns writing
// (-o, --sync), or --exact without --check. Any --check makes the action kCheck. Not to be called
// from two threads at once: getopt_long() keeps its state in globals.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

// Returns the text that --help prints.
std::string helpText();
