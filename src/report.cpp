/*
 * Turns the result of a classification run into text: notices about odd or missing input, a
 * summary in aligned columns, and the same figures as one JSON object. Both summaries show the
 * extreme numerals through shownNumeral(), so a long numeral is shortened alike in each. Nothing
 * is printed here; the functions return strings and leave the output to the caller.
 */
#include "report.hpp"

#include <iomanip>
#include <sstream>

#include "display_text.hpp"

namespace {

// Writes one summary line: the label, then `value` right-aligned in a column of its own.
template <typename Number>
void figureLine(std::ostringstream& out, std::string_view label, Number value) {
  // setw applies to the next item only, so each column sets its own. The longest label used below
  // fills all 32 columns, and 20 columns are just enough for the largest 64-bit unsigned value. No
  // line break is written, which lets extremeLine() add to the line.
  out << std::left << std::setw(32) << label << std::right << std::setw(20) << value;
}

void extremeLine(std::ostringstream& out, std::string_view label, std::int32_t value,
                 std::uint64_t position, const NumeralExcerpt& numeral) {
  figureLine(out, label, value);
  out << "  at position " << position << ": " << shownNumeral(numeral) << '\n';
}

std::string extremeJson(std::int32_t value, std::uint64_t position, const NumeralExcerpt& numeral) {
  // The numeral is shortened first and quoted for JSON afterwards, so shortening cannot cut an
  // escape sequence in two.
  return "{\"value\": " + std::to_string(value) + ", \"position\": " + std::to_string(position) +
         ", \"numeral\": " + jsonString(shownNumeral(numeral)) + "}";
}

}  // namespace

std::string placeSuffix(const TextPlace& place) {
  std::string suffix = ":";
  return suffix.append(std::to_string(place.line)).append(":").append(std::to_string(place.column));
}

std::string otherByteReason(const OtherByte& other) {
  // The byte is shown between single quotes, so a quote itself is written as \x27 to keep the end
  // of the quoted part clear.
  const std::string shown = other.byte == '\''
                                ? std::string("\\x27")
                                : escapedBytes(std::string(1, static_cast<char>(other.byte)));
  return "numeral " + std::to_string(other.position) + " holds '" + shown + "'";
}

std::string shortListReason(const Classification& result, std::uint64_t limit) {
  return "found " + std::to_string(result.classified) + " of the " + std::to_string(limit) +
         " numerals expected";
}

// Returns an empty vector when there is nothing to tell. Set limit_is_default only together with a
// limit, because the note about a longer list reads its value.
std::vector<std::string> runNotices(const Classification& result, std::string_view list,
                                    std::optional<std::uint64_t> limit, bool limit_is_default) {
  std::vector<std::string> notices;
  if (const auto& other = result.first_other_byte) {
    std::string notice = quotedFileName(list) + placeSuffix(other->place) + ": " +
                         otherByteReason(*other) + ", counted as 0";
    // The first such numeral is already named in the notice, so it is taken off the count: 3
    // holders give "2 more numerals hold". The count must be at least 1 whenever first_other_byte
    // is set, as the unsigned subtraction would wrap at 0.
    if (const std::uint64_t more = result.holding_other_bytes - 1; more > 0) {
      notice += " (" + std::to_string(more) +
                (more == 1 ? " more numeral holds" : " more numerals hold") +
                " bytes other than 0 and 1)";
    }
    notices.push_back(notice);
  }
  // At most one of these two is added, and a short list takes precedence: 40 classified with a
  // limit of 100 warns "found 40 of the 100 numerals expected".
  if (limit && result.classified < *limit) {
    notices.push_back("warning: " + shortListReason(result, *limit));
  } else if (limit_is_default && result.list_goes_on) {
    notices.push_back("note: classified the first " + std::to_string(*limit) +
                      " numerals only; the list holds more (--all classifies every one)");
  }
  return notices;
}

std::string shownNumeral(const NumeralExcerpt& numeral) {
  return shownShortened(numeral.head, numeral.tail, numeral.length, kShownNumeralWidth);
}

std::string summary(const Classification& result) {
  std::ostringstream out;
  figureLine(out, "numerals classified", result.classified);
  out << '\n';
  figureLine(out, "even value", result.even);
  out << '\n';
  figureLine(out, "value divisible by 8", result.divisible_by_8);
  out << '\n';
  // minnn and maxxx are printed as the positions of minn and maxx. These two calls end their own
  // lines, unlike figureLine().
  extremeLine(out, "smallest value", result.minn, result.minnn, result.smallest_numeral);
  extremeLine(out, "largest value", result.maxx, result.maxxx, result.largest_numeral);
  figureLine(out, "more 0s than other characters", result.pdpnkt1);
  out << '\n';
  figureLine(out, "holding bytes other than 0 and 1", result.holding_other_bytes);
  out << '\n';
  figureLine(out, "longer than 32 digits", result.longer_than_32);
  out << '\n';
  return out.str();
}

// Repeats the figures of summary() under fixed keys, so a figure added to one has to be added to
// the other by hand.
std::string summaryJson(const Classification& result) {
  std::ostringstream out;
  out << "{\"numerals_classified\": " << result.classified << ", \"even_value\": " << result.even
      << ", \"value_divisible_by_8\": " << result.divisible_by_8
      << ", \"smallest\": " << extremeJson(result.minn, result.minnn, result.smallest_numeral)
      << ", \"largest\": " << extremeJson(result.maxx, result.maxxx, result.largest_numeral)
      << ", \"more_zeros_than_other_characters\": " << result.pdpnkt1
      << ", \"holding_bytes_other_than_0_and_1\": " << result.holding_other_bytes
      << ", \"longer_than_32_digits\": " << result.longer_than_32 << "}\n";
  return out.str();
}
