#include "command_line.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

namespace {

constexpr std::string_view kHelp =
    "Usage: klasyfikator [-i FILE] [-o DIR] [-n N | -a] [-s]\n"
    "Classify a list of binary numerals: write those with an even value to przez2.txt, those\n"
    "with a value divisible by 8 to przez8.txt, and the positions (from 0) of the smallest and\n"
    "of the largest value to maxmin.txt.\n"
    "\n"
    "  -i, --input FILE       list to read (default ./Dane_PR2/liczby.txt); \"-\" reads standard "
    "input\n"
    "  -o, --output-dir DIR   folder for the three result files (default: the working folder);\n"
    "                         must exist\n"
    "  -n, --count N          classify the first N numerals (default 1000); N is a whole number "
    ">= 1\n"
    "  -a, --all              classify every numeral of the list\n"
    "  -s, --summary          after writing the files, print a report on standard output\n"
    "  -h, --help             print this help and exit\n"
    "  -V, --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when the results are written, 1 on failure, 2 on a usage error.\n";

struct OptionSpec {
  char short_name;
  std::string_view long_name;
  bool takes_value;
};

constexpr OptionSpec kOptions[] = {
    {'i', "input", true},    {'o', "output-dir", true}, {'n', "count", true},
    {'a', "all", false},     {'s', "summary", false},   {'h', "help", false},
    {'V', "version", false},
};

const OptionSpec* findShort(char name) {
  for (const auto& option : kOptions) {
    if (option.short_name == name) return &option;
  }
  return nullptr;
}

const OptionSpec* findLong(std::string_view name) {
  for (const auto& option : kOptions) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

std::uint64_t parseCount(std::string_view text) {
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count == 0) {
    throw UsageError("invalid count '" + std::string(text) + "': expected a whole number >= 1");
  }
  return count;
}

// Collects the options one by one into a command line.
class Parser {
 public:
  explicit Parser(const std::vector<std::string_view>& arguments) : arguments_(arguments) {}

  CommandLine parse() {
    for (next_ = 0; next_ < arguments_.size();) {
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
        parseShortGroup(argument.substr(1));
      } else {
        throw UsageError("unexpected argument '" + std::string(argument) + "'");
      }
    }
    if (count_given_ && all_given_) throw UsageError("--count and --all exclude each other");
    result_.limit_is_default = !count_given_ && !all_given_;
    return result_;
  }

 private:
  void parseLong(std::string_view text) {
    const std::size_t equals = text.find('=');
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
    apply(*option, option->takes_value && !value ? takeValue("'--" + std::string(name) + "'")
                                                 : value.value_or(""));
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
      const std::string_view rest = group.substr(i + 1);
      apply(*option, rest.empty() ? takeValue("'-" + std::string(1, group[i]) + "'") : rest);
      return;
    }
  }

  std::string_view takeValue(const std::string& option) {
    if (next_ == arguments_.size()) throw UsageError("option " + option + " requires a value");
    return arguments_[next_++];
  }

  void apply(const OptionSpec& option, std::string_view value) {
    if (option.takes_value && value.empty()) {
      throw UsageError("option '--" + std::string(option.long_name) + "' requires a value");
    }
    switch (option.short_name) {
      case 'i':
        result_.settings.input = value;
        break;
      case 'o':
        result_.settings.output_folder = std::string(value);
        break;
      case 'n':
        result_.settings.limit = parseCount(value);
        count_given_ = true;
        break;
      case 'a':
        result_.settings.limit = kWholeList;
        all_given_ = true;
        break;
      case 's':
        result_.show_summary = true;
        break;
      case 'h':
        result_.action = CommandLine::Action::kShowHelp;
        break;
      case 'V':
        result_.action = CommandLine::Action::kShowVersion;
        break;
    }
  }

  const std::vector<std::string_view>& arguments_;
  std::size_t next_ = 0;
  CommandLine result_;
  bool count_given_ = false;
  bool all_given_ = false;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  return Parser(arguments).parse();
}

std::string_view helpText() { return kHelp; }
