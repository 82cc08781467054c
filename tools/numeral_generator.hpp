// A deterministic source of random binary numerals: the same settings always give the same ones.
#pragma once

#include <cstdint>
#include <string>

struct GeneratorSettings {
  std::uint64_t min_digits = 1;
  std::uint64_t max_digits = 40;  // so that some numerals have more than 32 digits
  std::uint64_t seed = 1;
};

class NumeralGenerator {
 public:
  // Requires 1 <= min_digits <= max_digits.
  explicit NumeralGenerator(const GeneratorSettings& settings);

  // Replaces `numeral` with the next numeral, of random digits (leading zeros included).
  void next(std::string& numeral);

 private:
  std::uint64_t nextRandom();

  GeneratorSettings settings_;
  std::uint64_t state_;
};
