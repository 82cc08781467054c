/*
 * Checks parseCommandLine() from outside, by the CommandLine it returns or the UsageError it
 * throws, and the width of the help text. Most tests run a table of argument lists through the
 * parser and compare the fields that matter there. The expected defaults and messages are spelled
 * out in full, so a change to either has to be made here as well.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string_view>;
using Action = CommandLine::Action;
using Summary = CommandLine::Summary;
// Holds no value, which is how --all leaves the limit.
constexpr std::optional<std::uint64_t> kEvery;

TEST(ParseCommandLine, NoArgumentsKeepTheDefaults) {
  const CommandLine command = parseCommandLine({});
  EXPECT_EQ(command.action, Action::kClassify);
  EXPECT_EQ(command.settings.input, "./Dane_PR2/liczby.txt");
  EXPECT_EQ(command.settings.output_folder, "");
  // The limit is an optional, and an empty one equals no number, so this also shows that a limit
  // is set.
  EXPECT_EQ(command.settings.limit, 1000u);
  EXPECT_TRUE(command.limit_is_default);
  EXPECT_EQ(command.summary, Summary::kNone);
  EXPECT_FALSE(command.settings.strict);
  EXPECT_FALSE(command.quiet);
}

// Covers values joined to their option or standing apart, bundled short options, repeated options
// and a closing "--". The columns give the whole expected outcome, so a row that sets only the
// input also shows that the other settings keep their defaults.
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
      {{"-o", "out", "-n", "5"}, "./Dane_PR2/liczby.txt", "out", 5, false},
      {{"--output-dir=out", "--count=007"}, "./Dane_PR2/liczby.txt", "out", 7, false},
      {{"-n18446744073709551615"}, "./Dane_PR2/liczby.txt", "", 18446744073709551615u, false},
      {{"-s", "--all"}, "./Dane_PR2/liczby.txt", "", kEvery, true},
      {{"-as"}, "./Dane_PR2/liczby.txt", "", kEvery, true},
      {{"--summary", "-i", "x", "-i", "y"}, "y", "", 1000, true},  // the last value holds
      {{"-n", "3", "--"}, "./Dane_PR2/liczby.txt", "", 3, false},
  };
  for (const auto& c : cases) {
    const CommandLine command = parseCommandLine(c.arguments);
    // Names the failing row by its first argument; the guard keeps an empty list from being
    // indexed.
    const std::string shown = c.arguments.empty() ? "" : std::string(c.arguments[0]);
    EXPECT_EQ(command.action, Action::kClassify) << shown;
    EXPECT_EQ(command.settings.input, c.input) << shown;
    EXPECT_EQ(command.settings.output_folder, c.output_folder) << shown;
    EXPECT_EQ(command.settings.limit, c.limit) << shown;
    // False stands for anything but the text report, so it wouldn't tell JSON from no report; the
    // rows here don't ask for JSON.
    EXPECT_EQ(command.summary == Summary::kText, c.summary) << shown;
  }
}

// The largest 64-bit number, 2^64 - 1, must stay a real count and not turn into a sign for "no
// limit".
TEST(ParseCommandLine, TakesTheLargestCountAsAnOrdinaryCount) {
  const CommandLine command = parseCommandLine({"-n", "18446744073709551615"});
  EXPECT_EQ(command.settings.limit, std::optional<std::uint64_t>(18446744073709551615u));
  EXPECT_FALSE(command.limit_is_default);
}

// The rows with both -s and --json come in either order, because -s must not turn JSON back into
// text. The last row gives quiet twice, once bundled and once by its long name, which is no error.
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
    EXPECT_EQ(command.quiet, c.quiet) << c.arguments[0];
  }
}

TEST(HelpText, FitsIn80Columns) {
  const std::string_view help = helpText();
  // Each round measures the characters before one line end, the line end itself not counted: 80
  // pass, 81 fail. Text after the last line end would go unmeasured, so the help has to end with
  // one.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

TEST(ParseCommandLine, KnowsWhetherTheLimitWasChosen) {
  EXPECT_TRUE(parseCommandLine({"-s", "-i", "x"}).limit_is_default);
  // The same number as the default, yet chosen by the user: the flag goes by the options given,
  // not by the value.
  EXPECT_FALSE(parseCommandLine({"-n", "1000"}).limit_is_default);
  EXPECT_FALSE(parseCommandLine({"--all"}).limit_is_default);
}

TEST(ParseCommandLine, RecognisesHelpAndVersion) {
  EXPECT_EQ(parseCommandLine({"-h"}).action, Action::kShowHelp);
  // An option before --help doesn't keep the action from being set.
  EXPECT_EQ(parseCommandLine({"-s", "--help"}).action, Action::kShowHelp);
  EXPECT_EQ(parseCommandLine({"-V"}).action, Action::kShowVersion);
  EXPECT_EQ(parseCommandLine({"--version"}).action, Action::kShowVersion);
}

TEST(ParseCommandLine, RejectsBadCommandLines) {
  // Messages are compared whole. A missing value is worded by the form used, "-i" or
  // "--output-dir", while an empty one is reported under the long name even after "-o". Of the two
  // counts that are too large, 18446744073709551616 is just one above the largest accepted.
  const struct {
    Arguments arguments;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--inp", "x"}, "unrecognized option '--inp'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-sx"}, "invalid option -- 'x'"},
      {{"-i"}, "option requires an argument -- 'i'"},
      {{"--output-dir"}, "option '--output-dir' requires an argument"},
      {{"--input="}, "option '--input' requires an argument"},
      {{"-o", ""}, "option '--output-dir' requires an argument"},
      {{"--json=yes"}, "option '--json' doesn't allow an argument"},
      {{"-j"}, "invalid option -- 'j'"},
      {{"--all=yes"}, "option '--all' doesn't allow an argument"},
      {{"-n", "0"}, "invalid count '0': expected a whole number >= 1"},
      {{"-n", "-3"}, "invalid count '-3': expected a whole number >= 1"},
      {{"-n", "+3"}, "invalid count '+3': expected a whole number >= 1"},
      {{"-n", "abc"}, "invalid count 'abc': expected a whole number >= 1"},
      {{"-n", "1.5"}, "invalid count '1.5': expected a whole number >= 1"},
      {{"-n", " 5"}, "invalid count ' 5': expected a whole number >= 1"},
      {{"-n", "18446744073709551616"}, "invalid count '18446744073709551616': too large"},
      {{"-n", "99999999999999999999999"}, "invalid count '99999999999999999999999': too large"},
      {{"-n", "5", "-a"}, "--count and --all exclude each other"},
      {{"--all", "--count=5"}, "--count and --all exclude each other"},
      {{"list.txt"}, "unexpected argument 'list.txt'"},
      {{"-"}, "unexpected argument '-'"},
      {{"-s", "--", "-a"}, "unexpected argument '-a'"},
  };
  for (const auto& c : cases) {
    try {
      parseCommandLine(c.arguments);
      // Reached only when nothing was thrown; without it a command line accepted by mistake would
      // pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const UsageError& error) {
      // what() gives a C string, but the other side is a std::string, so the characters are
      // compared and not the addresses.
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
