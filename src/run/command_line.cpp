#include "run/command_line.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <getopt.h>

#include "platform/platform.hpp"
#include "text/translation.hpp"

namespace {

// Where the help sends people for more: the manual page, or on Windows the README of the .zip.
#ifdef _WIN32
constexpr const char* kFullDocumentation =
    N_("Full documentation: README.txt beside klasyfikator.exe (CZYTAJ.txt in Polish).\n");
#else
constexpr const char* kFullDocumentation = N_("Full documentation: man klasyfikator\n");
#endif

// The help; %s stands for the default list.
constexpr const char* kHelp =
    N_("Usage: klasyfikator [OPTION]... [LIST]\n"
       "  or:  klasyfikator --check=DIR... [OPTION]... [LIST]\n"
       "Classify a list of binary numerals: write those with an even value to\n"
       "przez2.txt, those with a value divisible by 8 to przez8.txt, and the positions\n"
       "(from 0) of the smallest and of the largest value to maxmin.txt.\n"
       "With --check, write nothing: tell whether the three files in each DIR hold\n"
       "what they should for the list, and where they first go wrong.\n"
       "LIST, or -i FILE, names the list (default %s); \"-\" reads\n"
       "standard input.\n"
       "\n"
       "  -i, --input=FILE       list to read, as LIST does\n"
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
       "      --check=DIR        check the results in DIR instead of writing any;\n"
       "                         give it again for more folders\n"
       "      --exact            with --check, compare byte for byte: line ends, spaces\n"
       "                         and a byte-order mark count as differences too\n"
       "  -h, --help             print this help and exit\n"
       "  -V, --version          print the version and exit\n"
       "\n"
       "Long options may be abbreviated to any unambiguous start (--sum).\n"
       "Exit status: 0 when the results are written, 1 on failure, 2 on a usage error;\n"
       "with --check: 0 when every folder agrees, 1 when some differ, 2 on trouble.\n");

enum : int { kJson = 256, kStrict, kSync, kCheck, kExact };

constexpr OptionSpec kOptions[] = {
    {'i', "input", true},       {'o', "output-dir", true}, {'n', "count", true},
    {'a', "all", false},        {'s', "summary", false},   {kJson, "json", false},
    {kStrict, "strict", false}, {'q', "quiet", false},     {kSync, "sync", false},
    {kCheck, "check", true},    {kExact, "exact", false},  {'h', "help", false},
    {'V', "version", false},
};

// getopt_long()'s short options: a leading ':' makes a missing value return ':'.
constexpr const char* kShortOptions = ":i:o:n:asqhV";

const OptionSpec* findOption(int id) {
  for (const auto& option : kOptions) {
    if (option.id == id) return &option;
  }
  return nullptr;
}

std::uint64_t parseCount(std::string_view text) {
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || end != text.data() + text.size() || error != std::errc() || count == 0) {
    throw UsageError(filled(_("invalid value for -n: '%s' (expected a whole number from 1 to %s)"),
                            {text, std::to_string(std::numeric_limits<std::uint64_t>::max())}));
  }
  return count;
}

// Returns the message for the long option `argument` ("--NAME" or "--NAME=VALUE") that matched
// no option or more than one, in the words of GNU getopt.
std::string unknownLongOption(std::string_view argument) {
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  std::string possibilities;
  for (const auto& option : kOptions) {
    if (std::string_view(option.long_name).starts_with(name)) {
      possibilities += std::string(" '--") + option.long_name + "'";
    }
  }
  if (name.empty() || possibilities.empty()) {
    return filled(_("unrecognized option '%s'"), {argument});
  }
  return filled(_("option '%s' is ambiguous; possibilities:%s"), {argument, possibilities});
}

// Returns the message for what getopt_long() refused, in GNU getopt's words: `option_id` is its
// optopt (the option that lacks or can't take a value, an unknown short option, or 0 for a long
// one that matches no option or several), and `argument` the argument last read. (Whether the
// option takes a value tells a missing value from one too many: getopt_long() of some C
// libraries returns ':' for both.)
std::string refusal(int option_id, std::string_view argument) {
  const OptionSpec* option = findOption(option_id);
  if (option != nullptr && !option->takes_value) {
    return filled(_("option '--%s' doesn't allow an argument"), {option->long_name});
  }
  const std::string short_name(1, static_cast<char>(option_id));
  if (option != nullptr) {
    return argument.starts_with("--")
               ? filled(_("option '--%s' requires an argument"), {option->long_name})
               : filled(_("option requires an argument -- '%s'"), {short_name});
  }
  if (option_id != 0) return filled(_("invalid option -- '%s'"), {short_name});
  return unknownLongOption(argument);
}

// Sets in `command` what the option `id` with `value` asks for.
void apply(CommandLine& command, int id, std::string_view value) {
  switch (id) {
    case 'i':
      command.settings.input = value;
      break;
    case 'o':
      command.settings.output_folder = platform::pathFromArgument(value);
      break;
    case 'n':
      command.settings.limit = parseCount(value);
      command.limit_is_default = false;
      break;
    case 'a':
      command.settings.limit.reset();
      command.limit_is_default = false;
      break;
    case 's':
      if (command.summary == CommandLine::Summary::kNone) {
        command.summary = CommandLine::Summary::kText;
      }
      break;
    case kJson:
      command.summary = CommandLine::Summary::kJson;
      break;
    case kStrict:
      command.settings.strict = true;
      break;
    case 'q':
      command.settings.quiet = true;
      break;
    case kSync:
      command.settings.sync = true;
      break;
    case kCheck:
      command.action = CommandLine::Action::kCheck;
      command.check_folders.push_back(platform::pathFromArgument(value));
      break;
    case kExact:
      command.exact = true;
      break;
  }
}

// The arguments as getopt_long() takes them, which it may put in another order: operands last.
class ArgumentVector {
 public:
  explicit ArgumentVector(const std::vector<std::string_view>& arguments) {
    strings_.emplace_back("klasyfikator");
    strings_.insert(strings_.end(), arguments.begin(), arguments.end());
    for (auto& string : strings_) pointers_.push_back(string.data());
    pointers_.push_back(nullptr);
  }
  int count() const { return static_cast<int>(strings_.size()); }
  char** data() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
#ifdef _WIN32
  // No file's name holds a '"': one that does is cmd's quoting trap, where a quoted name ending in
  // a backslash swallows the closing quote and the words after it.
  for (const std::string_view argument : arguments) {
    if (argument.find('"') == std::string_view::npos) continue;
    throw UsageError(filled(_("'%s' holds a \", which no name can: a quoted name that ends in \\ "
                              "takes the quote after it for part of the name; write \"Wyniki 2\" "
                              "or \"Wyniki 2\\\\\""),
                            {argument}));
  }
  // Help is asked for as Windows' own commands are asked; any other word is a file's name.
  for (const std::string_view argument : arguments) {
    if (argument == "--") break;
    if (argument == "/?") {
      CommandLine help;
      help.action = CommandLine::Action::kShowHelp;
      return help;
    }
  }
#endif
  std::vector<option> long_options;
  for (const auto& spec : kOptions) {
    long_options.push_back({spec.long_name, spec.takes_value ? 1 : 0, nullptr, spec.id});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  ArgumentVector argv(arguments);
  CommandLine command;
  bool count_given = false;
  bool all_given = false;
  bool input_given = false;
  bool writing_asked = false;  // an option that only concerns writing the results
  optind = 0;                  // starts getopt_long() afresh
  opterr = 0;                  // its messages are made here, the same on every system
  for (int id; (id = getopt_long(argv.count(), argv.data(), kShortOptions, long_options.data(),
                                 nullptr)) != -1;) {
    // Past a refused argument, optind is the index of the argument after it.
    if (id == '?' || id == ':') throw UsageError(refusal(optopt, argv.data()[optind - 1]));
    // --help and --version act when met, as in GNU tools.
    if (id == 'h' || id == 'V') {
      command.action =
          id == 'h' ? CommandLine::Action::kShowHelp : CommandLine::Action::kShowVersion;
      return command;
    }
    const std::string_view value = optarg != nullptr ? optarg : "";
    if ((id == 'i' || id == 'o' || id == kCheck) && value.empty()) {
      throw UsageError(
          filled(_("option '--%s' was given an empty name"), {findOption(id)->long_name}));
    }
    apply(command, id, value);
    count_given = count_given || id == 'n';
    all_given = all_given || id == 'a';
    input_given = input_given || id == 'i';
    writing_asked = writing_asked || id == 'o' || id == kSync;
  }
  if (count_given && all_given) throw UsageError(_("--count and --all can't be given together"));
  if (command.action == CommandLine::Action::kCheck && writing_asked) {
    throw UsageError(_("--check writes nothing: -o and --sync can't be given with it"));
  }
  if (command.exact && command.action != CommandLine::Action::kCheck) {
    throw UsageError(_("--exact goes only with --check"));
  }
  if (optind < argv.count() - 1) {
    throw UsageError(filled(_("extra operand '%s'"), {argv.data()[optind + 1]}));
  }
  if (optind == argv.count() - 1) {
    const std::string_view operand = argv.data()[optind];
    if (input_given) {
      throw UsageError(filled(_("two lists named: '%s' (--input) and '%s'; name one"),
                              {command.settings.input, operand}));
    }
    if (operand.empty()) throw UsageError(_("the list was given an empty name"));
    command.settings.input = operand;
  }
  return command;
}

std::string helpText() { return filled(_(kHelp), {kDefaultList}) + _(kFullDocumentation); }

std::span<const OptionSpec> optionTable() { return kOptions; }
