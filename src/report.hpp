// What the program tells people about a run: warnings on stderr and the summary report.
#pragma once

#include <cstdint>
#include <string>

#include "classifier.hpp"

// Returns the warning or note that a run with `limit` (kWholeList for every numeral) deserves:
// a warning when the list held fewer numerals than the limit asked for, a note when the default
// limit stopped before the end of the list; empty when all went as asked.
std::string runNotice(const Classification& result, std::uint64_t limit, bool limit_is_default);

// Returns the summary report of `result`: aligned lines, each ending with '\n'.
std::string summary(const Classification& result);
