/*
 * Reads a .mo file held in memory and answers lookups from it. The constructor checks the file's
 * bounds and collects views of its strings into a sorted list; only then can it look up the
 * header, stored under the empty msgid, and choose the plural rule from it. Lookups search that
 * list by halves and cut the wanted form out of the msgstr. No text is copied, so what they return
 * points into the caller's bytes or is the English passed in.
 */
#include "text/message_catalogue.hpp"

#include <algorithm>
#include <string>

namespace {

// Read as a little-endian word, so a big-endian file gives 0xde120495 instead and is refused.
constexpr std::uint32_t kMagic = 0x950412de;

// Returns the little-endian word at `at`; throws when `mo` ends before it.
std::uint32_t wordAt(std::string_view mo, std::size_t at) {
  // The first test keeps the subtraction from wrapping below zero; adding 4 to `at` instead could
  // overflow.
  if (at > mo.size() || mo.size() - at < 4) throw std::invalid_argument("a .mo file cut short");
  std::uint32_t word = 0;
  // Goes from the highest byte down: 0x95, 0x9504, 0x950412, 0x950412de. Without the cast, a byte
  // of 0x80 or more could be sign-extended and overwrite the higher ones.
  for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(mo[at + i]);
  return word;
}

// Returns the string that the table at `table` describes as its entry `index`.
std::string_view stringAt(std::string_view mo, std::uint32_t table, std::uint32_t index) {
  // A table entry is 8 bytes, the length and then the offset from the file's start.
  const std::uint32_t length = wordAt(mo, table + 8 * std::size_t{index});
  const std::uint32_t offset = wordAt(mo, table + 8 * std::size_t{index} + 4);
  if (offset > mo.size() || mo.size() - offset < length) {
    throw std::invalid_argument("a .mo string beyond the file's end");
  }
  return mo.substr(offset, length);
}

// Returns the `index`th of the NUL-separated forms in `forms`, or the last one when it has fewer.
std::string_view formAt(std::string_view forms, std::size_t index) {
  // Each step drops one form and its NUL. For "a\0b" and index 2, the first step leaves "b" and
  // the second finds no NUL and stops there.
  for (; index > 0; --index) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) break;
    forms.remove_prefix(end + 1);
  }
  return forms.substr(0, forms.find('\0'));
}

// Returns the catalogue header's plural expression without spaces ("" when it has none).
std::string pluralExpression(std::string_view header) {
  // The earlier "nplurals=" doesn't match, as an s follows its "plural".
  const std::size_t start = header.find("plural=");
  if (start == std::string_view::npos) return "";
  std::string expression;
  // On a last line without a line end, the count is huge and substr() stops at the header's end.
  for (const char c : header.substr(start, header.find('\n', start) - start)) {
    if (c != ' ') expression += c;
  }
  return expression;
}

}  // namespace

MessageCatalogue::MessageCatalogue(std::string_view mo) {
  if (wordAt(mo, 0) != kMagic) throw std::invalid_argument("not a .mo file");
  const std::uint32_t count = wordAt(mo, 8);
  const std::uint32_t originals = wordAt(mo, 12);
  const std::uint32_t translations = wordAt(mo, 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view original = stringAt(mo, originals, i);
    // A plural message is stored under its singular alone, "%s file" for "%s file\0%s files",
    // while its msgstr keeps all the forms.
    translations_.emplace_back(original.substr(0, original.find('\0')),
                               stringAt(mo, translations, i));
  }
  // Must come before the first find(), whose binary search needs this order.
  std::sort(translations_.begin(), translations_.end());
  const std::string rule = pluralExpression(find(""));
  // The rule is compared as text, not evaluated, so an equal rule written otherwise is refused.
  if (rule == "plural=(n==1?0:n%10>=2&&n%10<=4&&(n%100<10||n%100>=20)?1:2);") {
    plural_rule_ = PluralRule::kPolish;
  } else if (!rule.empty() && rule != "plural=(n!=1);" && rule != "plural=n!=1;") {
    throw std::invalid_argument("a plural rule this reader doesn't know: " + rule);
  }
}

std::string_view MessageCatalogue::translationOf(std::string_view english) const {
  const auto found =
      std::lower_bound(translations_.begin(), translations_.end(), english,
                       [](const auto& entry, std::string_view key) { return entry.first < key; });
  // lower_bound() gives the first msgid not less than `english`, which may be a different one.
  return found != translations_.end() && found->first == english ? found->second
                                                                 : std::string_view();
}

std::string_view MessageCatalogue::find(std::string_view english) const {
  const std::string_view translation = translationOf(english);
  return !translation.empty() ? formAt(translation, 0) : english;
}

std::string_view MessageCatalogue::findPlural(std::string_view singular, std::string_view plural,
                                              std::uint64_t count) const {
  const std::string_view forms = translationOf(singular);
  if (forms.empty()) return count == 1 ? singular : plural;
  std::size_t form = count == 1 ? 0 : 1;
  if (plural_rule_ == PluralRule::kPolish) {
    const std::uint64_t ones = count % 10;
    const std::uint64_t tens = count % 100;
    // 22 ends in 2 and gets form 1; 12 does too, but its last two digits lie in 10 to 19, so it
    // gets form 2, as 5 and 21 do.
    form = count == 1 ? 0 : ones >= 2 && ones <= 4 && (tens < 10 || tens >= 20) ? 1 : 2;
  }
  return formAt(forms, form);
}
