// Operations on one binary numeral: a string expected to hold the digits '0' and '1', most
// significant first. Nothing is validated; each operation says how it treats other characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Returns the characters of `numeral` in reverse order.
std::string inwersja(std::string_view numeral);

// Returns the value of `numeral`: its lowest 32 binary digits read as a two's-complement signed
// 32-bit integer. Higher digits are dropped, a '1' as the 32nd digit from the right makes the value
// negative, and any byte other than '1' counts as the digit 0. Runs in constant time.
std::int32_t naDziesietny(std::string_view numeral);

// Returns true when `numeral` holds more '0' bytes than other bytes.
bool czyWiecej(std::string_view numeral);
