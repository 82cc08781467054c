// generate_numerals: writes a deterministic list of random binary numerals to standard output,
// one a line. The same options always give the same list.
//
//   generate_numerals [--count N] [--min-digits A] [--max-digits B] [--seed S]
//
// Defaults: 1000 numerals of 1 to 40 digits, seed 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numeral_generator.hpp"

namespace {

bool parse(int argc, char** argv, std::uint64_t& count, GeneratorSettings& settings) {
  for (int i = 1; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const std::uint64_t value = std::strtoull(argv[i + 1], &end, 10);
    if (*end != '\0') return false;
    if (std::strcmp(argv[i], "--count") == 0) {
      count = value;
    } else if (std::strcmp(argv[i], "--min-digits") == 0) {
      settings.min_digits = value;
    } else if (std::strcmp(argv[i], "--max-digits") == 0) {
      settings.max_digits = value;
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      settings.seed = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && settings.min_digits >= 1 && settings.min_digits <= settings.max_digits;
}

constexpr const char* kUsage =
    "usage: generate_numerals [--count N] [--min-digits A] [--max-digits B] [--seed S]\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::uint64_t count = 1000;
  GeneratorSettings settings;
  if (!parse(argc, argv, count, settings)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  NumeralGenerator generator(settings);
  std::string numeral;
  for (std::uint64_t n = 0; n < count; ++n) {
    generator.next(numeral);
    numeral += '\n';
    if (std::fwrite(numeral.data(), 1, numeral.size(), stdout) != numeral.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
