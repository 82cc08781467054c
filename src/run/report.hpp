// What the program tells people about a run: warnings and notes on stderr, the texts of the
// errors that --strict makes of them, and the summary report as text or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classification/classifier.hpp"
#include "text/display_text.hpp"

// The width to which the text summary shortens a numeral.
inline constexpr std::size_t kShownNumeralWidth = 40;

// Returns ":LINE:COLUMN", the place as it follows a file name in a message.
std::string placeSuffix(const TextPlace& place);

// Returns "the Nth numeral (position N-1) holds 'B'": B the byte, escaped when it is not
// printable ASCII, or with Letters::kShown the letter it begins, as escapedBytes() shows it.
std::string otherByteReason(const OtherByte& other, Letters letters = Letters::kEscaped);

// Returns "found N of the LIMIT numerals expected".
std::string shortListReason(const Classification& result, std::uint64_t limit);

// Returns the warning, a line without the program's name, that the list named `list` (as
// messages show it) holds `other`, a byte other than a binary digit: the run tells it as soon as
// it meets it.
std::string otherByteNotice(const OtherByte& other, std::string_view list,
                            Letters letters = Letters::kEscaped);

// Returns the warnings and notes, each a line without the program's name, that a run over the
// list named `list` with `limit` (absent for every numeral) deserves once it has ended: how many
// numerals hold other bytes beyond those told as met, one when the list held fewer numerals than
// asked for, and one when the default limit stopped before the end of the list. Empty when all
// went as asked.
std::vector<std::string> runNotices(const Classification& result, std::string_view list,
                                    std::optional<std::uint64_t> limit, bool limit_is_default);

// Returns the summary report of `result`: aligned lines within 80 columns, each ending with
// '\n', the extremes' numerals shown as escapedBytes() shows them and shortened to
// kShownNumeralWidth characters.
std::string summary(const Classification& result, Letters letters = Letters::kEscaped);

// Returns the summary report of `result`, a classification of the list named `list`, as one
// JSON object and a line end. The extremes' numerals stand as in the list, in JSON's escapes,
// up to 2 * NumeralExcerpt::kExcerptBytes bytes; a longer one is given by its first and last
// NumeralExcerpt::kExcerptBytes bytes, with "shortened": true.
std::string summaryJson(const Classification& result, std::string_view list);
