/*
 * Checks parseCommandLine() in two ways. Tables pair literal arguments with the fields or the
 * exact message they must give, and a random test compares it with getopt_long() itself. For the
 * latter, canonicalCommandLine() rewrites a command line in one plain form, parsed() turns a
 * result or a refusal into a comparable value, and joined() names the failing line.
 * parseCommandLine() and canonicalCommandLine() both work through getopt's globals, so their calls
 * must follow one another and not overlap. The width of the help text is checked too.
 */
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <getopt.h>

namespace {

// What every refused -n says of the values it takes.
const std::string kCountRange = " (expected a whole number from 1 to 18446744073709551615)";

using Arguments = std::vector<std::string_view>;
using Action = CommandLine::Action;
using Summary = CommandLine::Summary;
// Holds no value, which is how apply() leaves the limit after --all. It compares unequal to every
// number, so a row that expects it fails if any limit is still set.
constexpr std::optional<std::uint64_t> kEvery;

// With no arguments getopt_long() sees only the program's name and returns -1 at once, so the
// result is a CommandLine just as it was constructed.
TEST(ParseCommandLine, NoArgumentsKeepTheDefaults) {
  const CommandLine command = parseCommandLine({});
  EXPECT_EQ(command.action, Action::kClassify);
  EXPECT_EQ(command.settings.input, std::string(kDefaultList));
  EXPECT_EQ(command.settings.output_folder, "");
  EXPECT_EQ(command.settings.limit, 1000u);
  EXPECT_TRUE(command.limit_is_default);
  EXPECT_EQ(command.summary, Summary::kNone);
  EXPECT_FALSE(command.settings.strict);
  EXPECT_FALSE(command.settings.quiet);
}

// Each row spells a valid command line in another way. An abbreviation must fit one option alone:
// --su can only be --summary, since --strict and --sync part from it at the second letter, while
// --i and --a are enough because no other long name starts so. The count 007 is read in base 10
// and gives 7.
TEST(ParseCommandLine, AcceptsEveryFormOfTheOptions) {
  const struct {
    Arguments arguments;
    std::string input;
    std::string output_folder;
    std::optional<std::uint64_t> limit;
    bool summary;
  } cases[] = {
      {{"-i", "a.txt"}, "a.txt", "", 1000, false},
      {{"--input", "a.txt"}, "a.txt", "", 1000, false},
      {{"--input=a.txt"}, "a.txt", "", 1000, false},
      {{"-ia.txt"}, "a.txt", "", 1000, false},
      {{"-i", "-"}, "-", "", 1000, false},
      {{"-i", "--all"}, "--all", "", 1000, false},  // a value is taken as it stands
      {{"-o", "out", "-n", "5"}, std::string(kDefaultList), "out", 5, false},
      {{"--output-dir=out", "--count=007"}, std::string(kDefaultList), "out", 7, false},
      {{"-n18446744073709551615"}, std::string(kDefaultList), "", 18446744073709551615u, false},
      {{"-s", "--all"}, std::string(kDefaultList), "", kEvery, true},
      {{"-as"}, std::string(kDefaultList), "", kEvery, true},
      {{"--summary", "-i", "x", "-i", "y"}, "y", "", 1000, true},  // the last value holds
      {{"-n", "3", "--"}, std::string(kDefaultList), "", 3, false},
      // Unambiguous abbreviations of the long options.
      {{"--inp=a.txt", "--out", "o", "--cou=4", "--su"}, "a.txt", "o", 4, true},
      {{"--i", "a.txt", "--a"}, "a.txt", "", kEvery, false},
      // One operand names the list, wherever it stands; after "--" it may begin with '-'.
      {{"a.txt"}, "a.txt", "", 1000, false},
      {{"-"}, "-", "", 1000, false},
      {{"a.txt", "-s", "-n", "2"}, "a.txt", "", 2, true},
      {{"-s", "--", "-a"}, "-a", "", 1000, true},
  };
  for (const auto& c : cases) {
    const CommandLine command = parseCommandLine(c.arguments);
    const std::string shown = c.arguments.empty() ? "" : std::string(c.arguments[0]);
    EXPECT_EQ(command.action, Action::kClassify) << shown;
    EXPECT_EQ(command.settings.input, c.input) << shown;
    EXPECT_EQ(command.settings.output_folder, c.output_folder) << shown;
    // Both sides are optionals, so 1000 in a row means the default limit is still there, and
    // kEvery that there is none.
    EXPECT_EQ(command.settings.limit, c.limit) << shown;
    EXPECT_EQ(command.summary == Summary::kText, c.summary) << shown;
  }
}

// This is 2^64 - 1, the top of the type. It must stay a real limit: "no limit" is told by the
// empty optional and not by a number set aside for it, so the two can't be confused.
TEST(ParseCommandLine, TakesTheLargestCountAsAnOrdinaryCount) {
  const CommandLine command = parseCommandLine({"-n", "18446744073709551615"});
  EXPECT_EQ(command.settings.limit, std::optional<std::uint64_t>(18446744073709551615u));
  EXPECT_FALSE(command.limit_is_default);
}

// The order of -s and --json must not matter. apply() lets -s raise the summary only from kNone to
// kText, so in "--json -s" the kJson already set stays, and in "-s --json" the later option
// overwrites kText.
TEST(ParseCommandLine, SetsStrictQuietAndTheSummaryFormat) {
  const struct {
    Arguments arguments;
    Summary summary;
    bool strict;
    bool quiet;
  } cases[] = {
      {{"--json"}, Summary::kJson, false, false},
      {{"-s", "--json"}, Summary::kJson, false, false},
      {{"--json", "-s"}, Summary::kJson, false, false},  // --json implies the summary
      {{"--strict"}, Summary::kNone, true, false},
      {{"-q"}, Summary::kNone, false, true},
      {{"-qs", "--quiet", "--strict"}, Summary::kText, true, true},
  };
  for (const auto& c : cases) {
    const CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.summary, c.summary) << c.arguments[0];
    EXPECT_EQ(command.settings.strict, c.strict) << c.arguments[0];
    EXPECT_EQ(command.settings.quiet, c.quiet) << c.arguments[0];
  }
}

// Measures the text as helpText() returns it, with the default list's name already in place of %s,
// so a longer name there can break the limit as well as a longer line.
TEST(HelpText, FitsIn80Columns) {
  const std::string help = helpText();
  // Each turn takes one line, from start up to but not including its newline. After the last
  // newline start equals the text's size, find() returns npos and the loop ends. Lengths are
  // counted in bytes, which equal columns only while the text is ASCII.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

// Gives --check in both its forms, with other options and the list between and after them. That
// --exact needs --check is tested only once all options are read, so their order is free.
TEST(ParseCommandLine, TakesEveryFolderToCheckInOrder) {
  const CommandLine command =
      parseCommandLine({"--check=a", "-n", "7", "--check", "b c", "--exact", "--json", "l.txt"});
  EXPECT_EQ(command.action, Action::kCheck);
  EXPECT_EQ(command.check_folders, (std::vector<std::filesystem::path>{"a", "b c"}));
  EXPECT_TRUE(command.exact);
  EXPECT_EQ(command.summary, CommandLine::Summary::kJson);
  EXPECT_EQ(command.settings.limit, 7u);
  EXPECT_EQ(command.settings.input, "l.txt");
  // --help replaces the kCheck that --check=a had set, and parsing returns there.
  EXPECT_EQ(parseCommandLine({"--check=a", "--help"}).action, Action::kShowHelp);
}

TEST(ParseCommandLine, KnowsWhetherTheLimitWasChosen) {
  EXPECT_TRUE(parseCommandLine({"-s", "-i", "x"}).limit_is_default);
  // The number equals the default, yet the flag must turn false: it records that -n was given, not
  // that the value differs.
  EXPECT_FALSE(parseCommandLine({"-n", "1000"}).limit_is_default);
  EXPECT_FALSE(parseCommandLine({"--all"}).limit_is_default);
}

// Parsing returns as soon as help or version is met, before the checks on operands and on options
// that clash. So "--help extra" is no error, and in "-sV -h" the V inside the bundle comes first
// and wins.
TEST(ParseCommandLine, ActsOnHelpAndVersionWhenMet) {
  const struct {
    Arguments arguments;
    Action action;
  } cases[] = {
      {{"-h"}, Action::kShowHelp},
      {{"-s", "--help"}, Action::kShowHelp},
      {{"--help", "extra"}, Action::kShowHelp},
      {{"--he", "--bogus"}, Action::kShowHelp},  // what follows it is not looked at
      {{"-V"}, Action::kShowVersion},
      {{"--vers", "a", "b"}, Action::kShowVersion},
      {{"-sV", "-h"}, Action::kShowVersion},
#ifdef _WIN32
      // As Windows' own commands are asked.
      {{"/?"}, Action::kShowHelp},
      {{"-s", "/?"}, Action::kShowHelp},
      {{"/s"}, Action::kClassify},  // nothing else with a slash is an option
#else
      {{"/?"}, Action::kClassify},  // a file's name
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(parseCommandLine(c.arguments).action, c.action);
}

// Rows differ in where the refusal arises: in getopt_long(), in the check for empty names, in
// parseCount(), or in the checks after the loop. An earlier stage hides a later one, so "--exact=1
// --check=a" is refused for its value. Operands are counted after the options are taken out:
// "a.txt -s b.txt c.txt" leaves three, and the message names the second.
TEST(ParseCommandLine, RejectsBadCommandLines) {
  const struct {
    Arguments arguments;
    // The whole text, compared exactly. For -n, each bad value fails parseCount() in its own way:
    // "1.5" stops at the point before the end, "+3" and " 5" don't start with a digit, "0" parses
    // but is below the range, and 18446744073709551616 is one more than the type holds.
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"--inputs", "x"}, "unrecognized option '--inputs'"},
      {{"--s"}, "option '--s' is ambiguous; possibilities: '--summary' '--strict' '--sync'"},
      {{"-a", "--s=1"},
       "option '--s=1' is ambiguous; possibilities: '--summary' '--strict' '--sync'"},
      {{"--st=1"}, "option '--strict' doesn't allow an argument"},
      {{"--su=1"}, "option '--summary' doesn't allow an argument"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-sx"}, "invalid option -- 'x'"},
      {{"-i"}, "option requires an argument -- 'i'"},
      {{"--output-dir"}, "option '--output-dir' requires an argument"},
      {{"--input="}, "option '--input' was given an empty name"},
      {{"-o", ""}, "option '--output-dir' was given an empty name"},
      {{"-i", "", "-s"}, "option '--input' was given an empty name"},
      {{""}, "the list was given an empty name"},
      {{"-n", ""}, "invalid value for -n: ''" + kCountRange},
      {{"-i", "a.txt", "b.txt"}, "two lists named: 'a.txt' (--input) and 'b.txt'; name one"},
      {{"b.txt", "--input=a.txt"}, "two lists named: 'a.txt' (--input) and 'b.txt'; name one"},
      {{"--json=yes"}, "option '--json' doesn't allow an argument"},
      {{"-j"}, "invalid option -- 'j'"},
      {{"--all=yes"}, "option '--all' doesn't allow an argument"},
      {{"-n", "0"}, "invalid value for -n: '0'" + kCountRange},
      {{"-n", "-3"}, "invalid value for -n: '-3'" + kCountRange},
      {{"-n", "+3"}, "invalid value for -n: '+3'" + kCountRange},
      {{"-n", "abc"}, "invalid value for -n: 'abc'" + kCountRange},
      {{"-n", "1.5"}, "invalid value for -n: '1.5'" + kCountRange},
      {{"-n", " 5"}, "invalid value for -n: ' 5'" + kCountRange},
      {{"-n", "18446744073709551616"},
       "invalid value for -n: '18446744073709551616'" + kCountRange},
      {{"-n", "99999999999999999999999"},
       "invalid value for -n: '99999999999999999999999'" + kCountRange},
      {{"-n", "5", "-a"}, "--count and --all can't be given together"},
      {{"--all", "--count=5"}, "--count and --all can't be given together"},
      {{"a.txt", "b.txt"}, "extra operand 'b.txt'"},
      {{"a.txt", "-s", "b.txt", "c.txt"}, "extra operand 'b.txt'"},
      {{"-s", "--", "-a", "-b"}, "extra operand '-b'"},
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},  // met before --help
      {{"--check"}, "option '--check' requires an argument"},
      {{"--check="}, "option '--check' was given an empty name"},
      {{"--c=x"}, "option '--c=x' is ambiguous; possibilities: '--count' '--check'"},
      {{"--check=a", "-o", "b"}, "--check writes nothing: -o and --sync can't be given with it"},
      {{"--sync", "--check=a"}, "--check writes nothing: -o and --sync can't be given with it"},
      {{"--exact"}, "--exact goes only with --check"},
      {{"--exact=1", "--check=a"}, "option '--exact' doesn't allow an argument"},
#ifdef _WIN32
      // cmd's rule: -o "Wyniki 2\" -s gives the one word below.
      {{"-o", "Wyniki 2\" -s"},
       "'Wyniki 2\" -s' holds a \", which no name can: a quoted name that ends in \\ takes the "
       "quote after it for part of the name; write \"Wyniki 2\" or \"Wyniki 2\\\\\""},
#endif
  };
  for (const auto& c : cases) {
    try {
      parseCommandLine(c.arguments);
      // Reached only when nothing was thrown. The failure doesn't end the test, so the remaining
      // rows still run.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      // One side is a char pointer and the other a std::string, so the text is compared and not
      // the addresses.
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// The meaning of `arguments` as getopt_long() itself reads them with the program's option
// table, written out canonically: each option by its whole long name with its value after '=',
// then "--" and the operands. Empty when getopt_long() refuses them.
std::optional<std::vector<std::string>> canonicalCommandLine(
    const std::vector<std::string>& arguments) {
  std::vector<option> options;
  for (const OptionSpec& spec : optionTable()) {
    options.push_back({spec.long_name, spec.takes_value ? 1 : 0, nullptr, spec.id});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  // getopt_long() starts reading at index 1, so the first element must be a program name or the
  // first real argument would be skipped.
  std::vector<std::string> strings{"klasyfikator"};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `strings`, which must not grow or change from here on. getopt_long()
  // reorders the pointers only.
  for (auto& string : strings) argv.push_back(string.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(strings.size());
  std::vector<std::string> canonical;
  // Zero makes getopt_long() start afresh. The call before may have stopped in the middle, at a
  // refusal or at -V inside a bundle, and its leftover position would otherwise carry over.
  optind = 0;
  opterr = 0;
  // The short options must stay the same as kShortOptions in command_line.cpp, which can't be
  // reached from here; a short option added to one alone would make the two readings differ.
  for (int id;
       (id = getopt_long(argc, argv.data(), ":i:o:n:asqhV", options.data(), nullptr)) != -1;) {
    if (id == '?' || id == ':') return std::nullopt;
    for (const OptionSpec& spec : optionTable()) {
      if (spec.id != id) continue;
      // "-as" becomes --all and --summary, and "-n5" becomes --count=5. optarg is read only for
      // options that take a value, where getopt_long() has set it.
      canonical.push_back(std::string("--") + spec.long_name +
                          (spec.takes_value ? std::string("=") + optarg : ""));
    }
    // What follows help or version has no effect, so it is left out, operands included.
    if (id == 'h' || id == 'V') return canonical;
  }
  // The operands now stand from optind on. Without the "--", one such as "-a" that followed a "--"
  // in the input would be read as an option the second time.
  canonical.push_back("--");
  for (int i = optind; i < argc; ++i) canonical.push_back(argv[i]);
  return canonical;
}

// Returns what parseCommandLine() makes of `arguments`: the command line, or the usage error.
std::variant<CommandLine, std::string> parsed(const std::vector<std::string>& arguments) {
  try {
    return parseCommandLine(Arguments(arguments.begin(), arguments.end()));
  } catch (const UsageError& error) {
    // Kept as text, so that two refusals are equal when their messages are.
    return std::string(error.what());
  }
}

// The quotes make an empty argument visible, as ''.
std::string joined(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments) line += "'" + argument + "' ";
  return line;
}

// Where getopt_long() refuses a line, parseCommandLine() must refuse it too. Otherwise the line
// and its canonical form must give the same command or the same message. For instance "b -ai 5"
// becomes "--all --input=5 -- b", and both must complain of two lists, '5' and 'b'.
TEST(ParseCommandLine, ReadsRandomCommandLinesAsGetoptLongDoes) {
  // Whole, abbreviated, ambiguous and unknown options, bundles, values glued on or apart,
  // operands, "--" and "-".
  const std::vector<std::string> words = {"-i",        "-o",
                                          "-n",        "-a",
                                          "-s",        "-q",
                                          "-V",        "-h",
                                          "-as",       "-sq",
                                          "-ai",       "-n5",
                                          "-n0",       "-ia.txt",
                                          "-x",        "-sx",
                                          "--input",   "--inp",
                                          "--i",       "--input=a.txt",
                                          "--in=",     "--output-dir",
                                          "--out=d",   "--o",
                                          "--count",   "--count=3",
                                          "--co=2",    "--c",
                                          "--all",     "--al",
                                          "--a",       "--all=1",
                                          "--summary", "--su",
                                          "--s",       "--json",
                                          "--j",       "--json=x",
                                          "--strict",  "--st",
                                          "--sync",    "--sy",
                                          "--quiet",   "--q",
                                          "--help",    "--he",
                                          "--version", "--v",
                                          "--bogus",   "--",
                                          "-",         "a.txt",
                                          "b",         "5",
                                          "7",         "",
                                          "-n"};
  // With a fixed seed, and a plain remainder instead of a library distribution, the same lines
  // come up on every run and system, so a failure can be repeated.
  std::mt19937 random(17);
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    // From 0 to 6 arguments, so the empty command line can come up too.
    std::vector<std::string> arguments(random() % 7);
    for (auto& argument : arguments) argument = words[random() % words.size()];
    const auto canonical = canonicalCommandLine(arguments);
    const auto result = parsed(arguments);
    if (!canonical) {
      // Only the fact of a refusal is checked here; the wording is left to RejectsBadCommandLines.
      EXPECT_TRUE(std::holds_alternative<std::string>(result)) << joined(arguments);
      ++refused;
      continue;
    }
    // Both sides may be messages: getopt_long() accepts "-n0", but parseCount() then refuses it in
    // either form.
    EXPECT_EQ(result, parsed(*canonical)) << joined(arguments) << "against " << joined(*canonical);
  }
  // Shows how the rounds were split between the two branches; nothing is asserted about the
  // number.
  std::cout << "getopt_long refused " << refused << " of 400 command lines\n";
}

}  // namespace
