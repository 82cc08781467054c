/*
 * Turns a finished Classification, or a single odd byte met on the way, into the messages and
 * reports people read. The notices are built in layers: otherByteReason() and shortListReason()
 * give bare reasons, which otherByteNotice() and runNotices() wrap with the list's name and a
 * severity. Both summaries walk the same table from figuresOf(), so a figure added there appears
 * in the text and in the JSON alike. Texts for people pass through translation, while JSON keys
 * stay fixed.
 */
#include "run/report.hpp"

#include <iomanip>
#include <sstream>
#include <variant>

#include "text/display_text.hpp"
#include "text/translation.hpp"

namespace {

// An extreme of the summary: a value, where it first stands, and its numeral.
struct Extreme {
  std::int64_t value;
  // Points into the Classification given to figuresOf(), which must therefore outlive the figures.
  const ExtremeNumeral* where;
};

// A figure of the summary, as the text labels it (in English, translated when shown) and as the
// JSON names it.
struct Figure {
  // Marked with N_() in the table and translated only when summary() passes it to _(), so the
  // table itself holds English.
  const char* label;
  std::string_view key;
  // The alternative held decides the form: a count is one number, an Extreme also brings its
  // position and numeral.
  std::variant<std::uint64_t, Extreme> value;
};

// The summary's figures, in the order both forms give them.
std::vector<Figure> figuresOf(const Classification& result) {
  const Tally& tally = result.tally;
  return {
      {N_("numerals classified"), "numerals_classified", tally.classified},
      {N_("even value"), "even_value", tally.even},
      {N_("value divisible by 8"), "value_divisible_by_8", tally.divisible_by_8},
      {N_("smallest value"), "smallest", Extreme{tally.smallest, &result.smallest}},
      {N_("largest value"), "largest", Extreme{tally.largest, &result.largest}},
      {N_("more 0s than other characters"), "more_zeros_than_other_characters", tally.more_zeros},
      {N_("holding bytes other than 0 and 1"), "holding_bytes_other_than_0_and_1",
       tally.holding_other_bytes},
      {N_("longer than 32 digits"), "longer_than_32_digits", tally.longer_than_32},
  };
}

// Returns "1st", "2nd", "3rd", "4th", ..., "11th", ..., "21st", ..., as the language writes them.
std::string ordinal(std::uint64_t n) {
  // The last two digits are tested first because 11, 12 and 13 break the rule of the last digit:
  // 111 gives 11 and so "111th", while 121 gives 21, passes that test and ends in 1, so "121st".
  const std::uint64_t last_two = n % 100;
  // TRANSLATORS: ordinal numbers, as in "the 21st numeral"; %s is the number.
  const char* pattern = last_two >= 11 && last_two <= 13 ? N_("%sth")
                        : n % 10 == 1                    ? N_("%sst")
                        : n % 10 == 2                    ? N_("%snd")
                        : n % 10 == 3                    ? N_("%srd")
                                                         : N_("%sth");
  return filled(_(pattern), {std::to_string(n)});
}

// Returns `text` and after it as many spaces as make it `width` characters wide, or `text` alone
// when it is as wide: the characters of UTF-8 counted, not its bytes.
std::string paddedTo(std::string_view text, std::size_t width) {
  // Counted in characters because setw() and size() count bytes, which would pull the columns
  // apart under translated labels with letters of several bytes.
  const std::size_t characters = characterCount(text);
  return std::string(text) + std::string(width > characters ? width - characters : 0, ' ');
}

// Builds the nested object of one extreme. When head and tail together are shorter than the
// numeral, bytes between them were left out, so the two are given apart, as "numeral" and
// "numeral_end"; joined, they would read as a numeral that is not in the list. Otherwise head and
// tail joined are the whole numeral.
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

// The character must not be empty, as its first byte is read. With letters shown, "ą" comes back
// from escapedBytes() unchanged and is kept whole; escaped, it differs, and only its first byte is
// told, as \xc4. An apostrophe becomes \x27, since the message itself puts the byte between
// apostrophes.
std::string otherByteReason(const OtherByte& other, Letters letters) {
  // A letter shown as it is, or else the byte, escaped unless printable ASCII other than '.
  const std::string letter = escapedBytes(other.character, letters);
  const std::string shown = other.character.size() > 1 && letter == other.character ? letter
                            : other.character[0] == '\''
                                ? std::string("\\x27")
                                : escapedBytes(other.character.substr(0, 1));
  // Positions count from 0 and ordinals from 1, so position 315 is the 316th numeral.
  return filled(_("the %s numeral (position %s) holds '%s'"),
                {ordinal(other.position + 1), std::to_string(other.position), shown});
}

// The plural follows the limit, not the number found, because the noun belongs to "the N numerals
// expected".
std::string shortListReason(const Classification& result, std::uint64_t limit) {
  return filled(translatedPlural("found %s of the %s numeral expected",
                                 "found %s of the %s numerals expected", limit),
                {std::to_string(result.tally.classified), std::to_string(limit)});
}

std::string otherByteNotice(const OtherByte& other, std::string_view list, Letters letters) {
  const std::string where = quotedFileName(list) + placeSuffix(other.place);
  // A letter shown whole is several bytes, each of them a 0.
  if (other.character.size() > 1 && escapedBytes(other.character, letters) == other.character) {
    return filled(_("%s: warning: %s, a character of %s bytes, each counted as 0"),
                  {where, otherByteReason(other, letters), std::to_string(other.character.size())});
  }
  return filled(_("%s: warning: %s, counted as 0"), {where, otherByteReason(other, letters)});
}

std::vector<std::string> runNotices(const Classification& result, std::string_view list,
                                    std::optional<std::uint64_t> limit, bool limit_is_default) {
  std::vector<std::string> notices;
  const std::string name = quotedFileName(list);
  // Numerals in first_other_bytes have had their own notice, so only the rest are counted: 42 in
  // all with 2 noted leaves 40. The subtraction is unsigned, so the tally must be no smaller than
  // the number noted.
  if (const std::uint64_t more = result.tally.holding_other_bytes - result.first_other_bytes.size();
      more > 0) {
    notices.push_back(
        filled(_("%s: warning: %s"),
               {name, countOf("%s more numeral holds bytes other than 0 and 1",
                              "%s more numerals hold bytes other than 0 and 1", more)}));
  }
  // At most one of the three branches speaks. A short list is a note under the default limit and a
  // warning under a chosen one; a list that goes on is mentioned only under the default. The last
  // branch reads *limit unchecked, so a default limit must come with its value.
  if (limit && result.tally.classified < *limit && limit_is_default) {
    // Nothing is wrong with a list shorter than the default count: all of it is classified.
    const std::uint64_t classified = result.tally.classified;
    notices.push_back(filled(
        translatedPlural("%s: note: the list holds only %s numeral, fewer than the default %s; "
                         "it was classified",
                         "%s: note: the list holds only %s numerals, fewer than the default %s; "
                         "all were classified",
                         classified),
        {name, std::to_string(classified), std::to_string(*limit)}));
  } else if (limit && result.tally.classified < *limit) {
    notices.push_back(
        filled(_("%s: warning: %s; --all classifies every numeral, -n N sets how many"),
               {name, shortListReason(result, *limit)}));
  } else if (limit_is_default && result.list_goes_on) {
    notices.push_back(
        filled(translatedPlural(
                   "%s: note: classified the first %s numeral only; the list holds more (--all "
                   "classifies every one)",
                   "%s: note: classified the first %s numerals only; the list holds more (--all "
                   "classifies every one)",
                   *limit),
               {name, std::to_string(*limit)}));
  }
  return notices;
}

std::string summary(const Classification& result, Letters letters) {
  std::ostringstream out;
  for (const Figure& figure : figuresOf(result)) {
    // Label and number make 52 columns. setw() holds for the next output only, so the number,
    // count or extreme, must follow at once.
    out << paddedTo(_(figure.label), 32) << std::setw(20);
    if (const auto* count = std::get_if<std::uint64_t>(&figure.value)) {
      out << *count << '\n';
      continue;
    }
    const Extreme& extreme = std::get<Extreme>(figure.value);
    const NumeralExcerpt& numeral = extreme.where->numeral;
    // An extreme takes a second, indented line, as its numeral would not fit beside the value.
    out << extreme.value << "\n  "
        << filled(_("at position %s: %s"),
                  {std::to_string(extreme.where->position),
                   shownShortened(numeral.head, numeral.tail, numeral.length, kShownNumeralWidth,
                                  letters)})
        << '\n';
  }
  return out.str();
}

std::string summaryJson(const Classification& result, std::string_view list) {
  // Neither the keys nor the punctuation are translated, so programs can read the output in any
  // language.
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
