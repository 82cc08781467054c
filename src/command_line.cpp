/*
 * Turns the program's arguments into a CommandLine in one pass from left to right. Each option,
 * long or short, is looked up in one table, which says whether it takes a value, and then goes
 * through apply(), the one place where options change the result. The main loop and takeValue()
 * share the position of the next argument, so a value taken for an option is not read again as an
 * argument. Whatever can't be obeyed throws UsageError, and no partly filled result is returned.
 */
#include "command_line.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

#include "platform.hpp"

namespace {

// Written by hand, not built from kOptions: a new option or a changed default has to be entered
// here too. A test holds each line to 80 characters.
constexpr std::string_view kHelp =
    "Usage: klasyfikator [-i FILE] [-o DIR] [-n N | -a] [-s] [--json] [--strict] [-q]\n"
    "                    [--sync]\n"
    "Classify a list of binary numerals: write those with an even value to\n"
    "przez2.txt, those with a value divisible by 8 to przez8.txt, and the positions\n"
    "(from 0) of the smallest and of the largest value to maxmin.txt.\n"
    "\n"
    "  -i, --input=FILE       list to read (default ./Dane_PR2/liczby.txt);\n"
    "                         \"-\" reads standard input\n"
    "  -o, --output-dir=DIR   folder for the three result files (default: the\n"
    "                         working folder); must exist\n"
    "  -n, --count=N          classify the first N numerals (default 1000)\n"
    "  -a, --all              classify every numeral of the list\n"
    "  -s, --summary          after writing the files, print a report\n"
    "      --json             print the report as one JSON object (implies -s)\n"
    "      --strict           fail, changing no file, when a numeral holds a byte\n"
    "                         other than 0 and 1 or the list holds too few\n"
    "  -q, --quiet            print no warnings or notes; errors still show\n"
    "      --sync             wait until the results are on the disk\n"
    "  -h, --help             print this help and exit\n"
    "  -V, --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when the results are written, 1 on failure, 2 on a usage error.\n";

// Scoped, so that its kHelp doesn't clash with the help text of the same name.
enum class Option {
  kInput,
  kOutputDir,
  kCount,
  kAll,
  kSummary,
  kJson,
  kStrict,
  kQuiet,
  kSync,
  kHelp,
  kVersion
};

struct OptionSpec {
  Option option;
  char short_name;  // '\0' for none
  std::string_view long_name;
  bool takes_value;
};

// The first match is taken, so names must differ; the order is otherwise free. An entry added here
// also needs its case in apply().
constexpr OptionSpec kOptions[] = {
    {Option::kInput, 'i', "input", true},      {Option::kOutputDir, 'o', "output-dir", true},
    {Option::kCount, 'n', "count", true},      {Option::kAll, 'a', "all", false},
    {Option::kSummary, 's', "summary", false}, {Option::kJson, '\0', "json", false},
    {Option::kStrict, '\0', "strict", false},  {Option::kQuiet, 'q', "quiet", false},
    {Option::kSync, '\0', "sync", false},      {Option::kHelp, 'h', "help", false},
    {Option::kVersion, 'V', "version", false},
};

const OptionSpec* findShort(char name) {
  for (const auto& option : kOptions) {
    // Without the test for '\0', that character would match "json", the first entry with no short
    // name.
    if (name != '\0' && option.short_name == name) return &option;
  }
  return nullptr;
}

const OptionSpec* findLong(std::string_view name) {
  for (const auto& option : kOptions) {
    // Names must match in full: "--inp" does not stand for "--input".
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

std::uint64_t parseCount(std::string_view text) {
  std::uint64_t count = 0;
  // from_chars skips no spaces and takes no plus sign, and for an unsigned type no minus either,
  // so " 5", "+3" and "-3" fail at their first character. Leading zeros are fine: "007" gives 7.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // On overflow `end` still stands after the last digit, so a number that is merely too large
  // counts as whole, while one with letters after it gets the general message.
  const bool whole = !text.empty() && end == text.data() + text.size();
  if (whole && error == std::errc::result_out_of_range) {
    throw UsageError("invalid count '" + std::string(text) + "': too large");
  }
  if (!whole || error != std::errc() || count == 0) {
    throw UsageError("invalid count '" + std::string(text) + "': expected a whole number >= 1");
  }
  return count;
}

// Collects the options one by one into a command line.
class Parser {
 public:
  // Keeps a reference, so `arguments` must outlive the parser.
  explicit Parser(const std::vector<std::string_view>& arguments) : arguments_(arguments) {}

  CommandLine parse() {
    for (next_ = 0; next_ < arguments_.size();) {
      // The position moves on before the argument is handled, so that takeValue() finds the one
      // after it.
      const std::string_view argument = arguments_[next_++];
      if (argument == "--") {  // ends the options, and no operands are taken
        if (next_ < arguments_.size()) {
          throw UsageError("unexpected argument '" + std::string(arguments_[next_]) + "'");
        }
        break;
      }
      if (argument.size() > 2 && argument.substr(0, 2) == "--") {
        parseLong(argument.substr(2));
      } else if (argument.size() > 1 && argument[0] == '-') {
        // A lone "-" is too short for this branch and is refused below; it is accepted only as the
        // value of an option, as in "-i -".
        parseShortGroup(argument.substr(1));
      } else {
        throw UsageError("unexpected argument '" + std::string(argument) + "'");
      }
    }
    // Checked once all arguments are read, since the two may come in either order and the limit
    // alone shows only the later one.
    if (count_given_ && all_given_) throw UsageError("--count and --all exclude each other");
    result_.limit_is_default = !count_given_ && !all_given_;
    return result_;
  }

 private:
  void parseLong(std::string_view text) {
    const std::size_t equals = text.find('=');
    // With no '=' the position is npos and the name is the whole text. Otherwise the first '='
    // splits it, so "input=a=b" has the value "a=b".
    const std::string_view name = text.substr(0, equals);
    const OptionSpec* option = findLong(name);
    if (option == nullptr) throw UsageError("unrecognized option '--" + std::string(text) + "'");
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      if (!option->takes_value) {
        throw UsageError("option '--" + std::string(name) + "' doesn't allow an argument");
      }
      value = text.substr(equals + 1);
    }
    // An empty value after '=' still counts as given: "--input=" doesn't take the next argument
    // but is refused in apply().
    if (option->takes_value && !value) {
      value = takeValue("option '--" + std::string(name) + "' requires an argument");
    }
    apply(*option, value.value_or(""));
  }

  // Short options may be bundled ("-sa"); a value may follow its option at once ("-n5").
  void parseShortGroup(std::string_view group) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      const OptionSpec* option = findShort(group[i]);
      if (option == nullptr) {
        throw UsageError("invalid option -- '" + std::string(1, group[i]) + "'");
      }
      if (!option->takes_value) {
        apply(*option, "");
        continue;
      }
      // The first option that takes a value ends the group: in "-an5" the 'a' is applied, then 'n'
      // gets "5", and in "-ns" the 's' is a value, not an option.
      const std::string_view rest = group.substr(i + 1);
      apply(*option, rest.empty() ? takeValue("option requires an argument -- '" +
                                              std::string(1, group[i]) + "'")
                                  : rest);
      return;
    }
  }

  // Returns the next argument as an option's value; throws `missing` when there is none.
  std::string_view takeValue(const std::string& missing) {
    if (next_ == arguments_.size()) throw UsageError(missing);
    // The value is taken as it stands, even when it looks like an option: "-i --all" names a list
    // called "--all".
    return arguments_[next_++];
  }

  void apply(const OptionSpec& spec, std::string_view value) {
    // Catches both "--input=" and an empty argument after "-o"; the message gives the long name in
    // either case.
    if (spec.takes_value && value.empty()) {
      throw UsageError("option '--" + std::string(spec.long_name) + "' requires an argument");
    }
    switch (spec.option) {
      case Option::kInput:
        result_.settings.input = value;
        break;
      case Option::kOutputDir:
        result_.settings.output_folder = platform::pathFromArgument(value);
        break;
      case Option::kCount:
        result_.settings.limit = parseCount(value);
        count_given_ = true;
        break;
      case Option::kAll:
        // An empty limit means every numeral.
        result_.settings.limit.reset();
        all_given_ = true;
        break;
      case Option::kSummary:
        // Leaves JSON in place, so "--json -s" and "-s --json" mean the same.
        if (result_.summary == CommandLine::Summary::kNone) {
          result_.summary = CommandLine::Summary::kText;
        }
        break;
      case Option::kJson:
        result_.summary = CommandLine::Summary::kJson;
        break;
      case Option::kStrict:
        result_.settings.strict = true;
        break;
      case Option::kQuiet:
        result_.quiet = true;
        break;
      case Option::kSync:
        result_.settings.sync = true;
        break;
      case Option::kHelp:
        // Parsing goes on after this, so a bad argument later in the line still throws, and the
        // later of --help and --version holds.
        result_.action = CommandLine::Action::kShowHelp;
        break;
      case Option::kVersion:
        result_.action = CommandLine::Action::kShowVersion;
        break;
    }
  }

  const std::vector<std::string_view>& arguments_;
  std::size_t next_ = 0;
  CommandLine result_;
  // Kept apart from the limit, whose value can't tell: "-n 1000" equals the default but was
  // chosen.
  bool count_given_ = false;
  bool all_given_ = false;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  return Parser(arguments).parse();
}

std::string_view helpText() { return kHelp; }
