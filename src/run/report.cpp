#include "run/report.hpp"

#include <iomanip>
#include <sstream>
#include <variant>

#include "text/display_text.hpp"

namespace {

// An extreme of the summary: a value, where it first stands, and its numeral.
struct Extreme {
  std::int64_t value;
  const ExtremeNumeral* where;
};

// A figure of the summary, as the text labels it and as the JSON names it.
struct Figure {
  std::string_view label;
  std::string_view key;
  std::variant<std::uint64_t, Extreme> value;
};

// The summary's figures, in the order both forms give them.
std::vector<Figure> figuresOf(const Classification& result) {
  const Tally& tally = result.tally;
  return {
      {"numerals classified", "numerals_classified", tally.classified},
      {"even value", "even_value", tally.even},
      {"value divisible by 8", "value_divisible_by_8", tally.divisible_by_8},
      {"smallest value", "smallest", Extreme{tally.smallest, &result.smallest}},
      {"largest value", "largest", Extreme{tally.largest, &result.largest}},
      {"more 0s than other characters", "more_zeros_than_other_characters", tally.more_zeros},
      {"holding bytes other than 0 and 1", "holding_bytes_other_than_0_and_1",
       tally.holding_other_bytes},
      {"longer than 32 digits", "longer_than_32_digits", tally.longer_than_32},
  };
}

// Returns "1st", "2nd", "3rd", "4th", ..., "11th", ..., "21st", ...
std::string ordinal(std::uint64_t n) {
  const std::uint64_t last_two = n % 100;
  const char* suffix = last_two >= 11 && last_two <= 13 ? "th"
                       : n % 10 == 1                    ? "st"
                       : n % 10 == 2                    ? "nd"
                       : n % 10 == 3                    ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

std::string extremeJson(const Extreme& extreme) {
  const NumeralExcerpt& numeral = extreme.where->numeral;
  const bool shortened = numeral.head.size() + numeral.tail.size() < numeral.length;
  std::string json = "{\"value\": " + std::to_string(extreme.value) +
                     ", \"position\": " + std::to_string(extreme.where->position) +
                     ", \"length\": " + std::to_string(numeral.length) + ", \"numeral\": " +
                     jsonString(shortened ? numeral.head : numeral.head + numeral.tail);
  if (shortened) json += ", \"numeral_end\": " + jsonString(numeral.tail);
  return json + ", \"shortened\": " + (shortened ? "true" : "false") + "}";
}

}  // namespace

std::string placeSuffix(const TextPlace& place) {
  std::string suffix = ":";
  return suffix.append(std::to_string(place.line)).append(":").append(std::to_string(place.column));
}

std::string otherByteReason(const OtherByte& other) {
  const std::string shown = other.byte == '\''
                                ? std::string("\\x27")
                                : escapedBytes(std::string(1, static_cast<char>(other.byte)));
  return "the " + ordinal(other.position + 1) + " numeral (position " +
         std::to_string(other.position) + ") holds '" + shown + "'";
}

std::string shortListReason(const Classification& result, std::uint64_t limit) {
  return "found " + std::to_string(result.tally.classified) + " of the " + std::to_string(limit) +
         " numerals expected";
}

std::vector<std::string> otherByteNotices(const Classification& result, std::string_view list) {
  std::vector<std::string> notices;
  const std::string name = quotedFileName(list);
  for (const OtherByte& other : result.first_other_bytes) {
    notices.push_back(name + placeSuffix(other.place) + ": warning: " + otherByteReason(other) +
                      ", counted as 0");
  }
  if (const std::uint64_t more = result.tally.holding_other_bytes - result.first_other_bytes.size();
      more > 0) {
    notices.push_back(name + ": warning: " + std::to_string(more) +
                      (more == 1 ? " more numeral holds" : " more numerals hold") +
                      " bytes other than 0 and 1");
  }
  return notices;
}

std::vector<std::string> runNotices(const Classification& result, std::string_view list,
                                    std::optional<std::uint64_t> limit, bool limit_is_default) {
  std::vector<std::string> notices = otherByteNotices(result, list);
  const std::string name = quotedFileName(list);
  if (limit && result.tally.classified < *limit) {
    notices.push_back(name + ": warning: " + shortListReason(result, *limit) +
                      "; --all classifies every numeral, -n N sets how many");
  } else if (limit_is_default && result.list_goes_on) {
    notices.push_back(name + ": note: classified the first " + std::to_string(*limit) +
                      " numerals only; the list holds more (--all classifies every one)");
  }
  return notices;
}

std::string summary(const Classification& result) {
  std::ostringstream out;
  for (const Figure& figure : figuresOf(result)) {
    out << std::left << std::setw(32) << figure.label << std::right << std::setw(20);
    if (const auto* count = std::get_if<std::uint64_t>(&figure.value)) {
      out << *count << '\n';
      continue;
    }
    const Extreme& extreme = std::get<Extreme>(figure.value);
    const NumeralExcerpt& numeral = extreme.where->numeral;
    out << extreme.value << "\n  at position " << extreme.where->position << ": "
        << shownShortened(numeral.head, numeral.tail, numeral.length, kShownNumeralWidth) << '\n';
  }
  return out.str();
}

std::string summaryJson(const Classification& result, std::string_view list) {
  std::string json = "{\"list\": " + jsonString(list);
  for (const Figure& figure : figuresOf(result)) {
    json += ", \"" + std::string(figure.key) + "\": ";
    if (const auto* count = std::get_if<std::uint64_t>(&figure.value)) {
      json += std::to_string(*count);
    } else {
      json += extremeJson(std::get<Extreme>(figure.value));
    }
  }
  return json + "}\n";
}
