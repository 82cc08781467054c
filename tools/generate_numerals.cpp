// generate_numerals: writes a deterministic list of random binary numerals to standard output,
// one a line. The same options always give the same list.
//
//   generate_numerals [--count N] [--min-digits A] [--max-digits B] [--seed S]
//
// Defaults: 1000 numerals of 1 to 40 digits (so some have leading zeros and some more than 32
// digits), seed 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
  std::uint64_t count = 1000;
  std::uint64_t min_digits = 1;
  std::uint64_t max_digits = 40;
  std::uint64_t seed = 1;
};

// splitmix64: small, fast and the same on every platform.
std::uint64_t nextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    char* end = nullptr;
    const std::uint64_t value = std::strtoull(argv[i + 1], &end, 10);
    if (*end != '\0') return false;
    if (std::strcmp(argv[i], "--count") == 0) {
      options.count = value;
    } else if (std::strcmp(argv[i], "--min-digits") == 0) {
      options.min_digits = value;
    } else if (std::strcmp(argv[i], "--max-digits") == 0) {
      options.max_digits = value;
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      options.seed = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.min_digits >= 1 && options.min_digits <= options.max_digits;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(
        "usage: generate_numerals [--count N] [--min-digits A] [--max-digits B] [--seed S]\n",
        stderr);
    return 2;
  }
  std::uint64_t state = options.seed;
  const std::uint64_t spread = options.max_digits - options.min_digits + 1;
  std::string line;
  for (std::uint64_t n = 0; n < options.count; ++n) {
    const std::uint64_t digits = options.min_digits + nextRandom(state) % spread;
    line.clear();
    for (std::uint64_t d = 0; d < digits; d += 64) {
      const std::uint64_t bits = nextRandom(state);
      for (std::uint64_t b = 0; b < 64 && d + b < digits; ++b)
        line += ((bits >> b) & 1) ? '1' : '0';
    }
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
