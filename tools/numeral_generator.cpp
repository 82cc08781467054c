/*
 * Draws each numeral's length and then its digits from one running state, so adding or reordering
 * draws changes every later numeral for a given seed.
 */
#include "numeral_generator.hpp"

NumeralGenerator::NumeralGenerator(const GeneratorSettings& settings)
    : settings_(settings), state_(settings.seed) {}

// splitmix64: small, fast and the same on every platform.
std::uint64_t NumeralGenerator::nextRandom() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void NumeralGenerator::next(std::string& numeral) {
  // With min_digits at least 1, this can't wrap to 0, which the % below couldn't take.
  const std::uint64_t spread = settings_.max_digits - settings_.min_digits + 1;
  const std::uint64_t digits = settings_.min_digits + nextRandom() % spread;
  numeral.clear();
  // One draw gives up to 64 digits, lowest bit first: 70 digits take two draws, the second for 6.
  for (std::uint64_t d = 0; d < digits; d += 64) {
    const std::uint64_t bits = nextRandom();
    for (std::uint64_t b = 0; b < 64 && d + b < digits; ++b) {
      numeral += ((bits >> b) & 1) != 0 ? '1' : '0';
    }
  }
}
