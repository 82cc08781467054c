// What the program tells people about a run: warnings and notes on stderr, the texts of the
// errors that --strict makes of them, and the summary report as text or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classifier.hpp"

// The width to which the summary shortens a numeral.
inline constexpr std::size_t kShownNumeralWidth = 40;

// Returns ":LINE:COLUMN", the place as it follows a file name in a message.
std::string placeSuffix(const TextPlace& place);

// Returns "numeral N holds 'B'", B escaped when it is not printable.
std::string otherByteReason(const OtherByte& other);

// Returns "found N of the LIMIT numerals expected".
std::string shortListReason(const Classification& result, std::uint64_t limit);

// Returns the warnings and notes that a run over `list` (the name as given) with `limit` (absent
// for every numeral) deserves, each a line without the program's name: where the first byte
// other than a binary digit stands, when the list held fewer numerals than asked for, and when
// the default limit stopped before the end of the list. Empty when all went as asked.
std::vector<std::string> runNotices(const Classification& result, std::string_view list,
                                    std::optional<std::uint64_t> limit, bool limit_is_default);

// Returns `numeral` as the summary shows it: escaped, and shortened to kShownNumeralWidth.
std::string shownNumeral(const NumeralExcerpt& numeral);

// Returns the summary report of `result`: aligned lines, each ending with '\n'.
std::string summary(const Classification& result);

// Returns the summary report of `result` as one JSON object and a line end.
std::string summaryJson(const Classification& result);
