// What the program tells people about a run: warnings on stderr and the summary report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classifier.hpp"

// Returns the warning or note that a run with `limit` (kWholeList for every numeral) deserves:
// a warning when the list held fewer numerals than the limit asked for, a note when the default
// limit stopped before the end of the list; empty when all went as asked.
std::string runNotice(const Classification& result, std::uint64_t limit, bool limit_is_default);

// Returns `numeral` as is when it has at most `width` characters, otherwise its first and last
// characters around "...", `width` characters in all. Requires width >= 5.
std::string shortened(std::string_view numeral, std::size_t width);

// Returns the summary report of `result`: aligned lines, each ending with '\n'.
std::string summary(const Classification& result);
