/*
 * Gives messages in the chosen language and fills in their values. Lookups go to the catalogue set
 * by useCatalogue() if there is one, else to the C library's gettext, or to plain English where
 * the build has a built-in catalogue. countOf() joins the two halves, choosing a plural form and
 * then filling it. languageToUse() depends on none of this state: it works from its arguments
 * alone.
 */
#include "text/translation.hpp"

#include <string>

#include "text/message_catalogue.hpp"

#ifndef KLASYFIKATOR_BUILT_IN_CATALOGUE
#include <libintl.h>
#endif

namespace {

// Not owned: whoever sets it keeps the catalogue alive until another pointer or null is set.
const MessageCatalogue* catalogue_in_use = nullptr;

// Returns the count as ngettext() takes it (an unsigned long, 32 bits on some systems): its last
// six digits kept, which is all that a plural rule looks at, above any figure of one.
[[maybe_unused]] unsigned long pluralCount(std::uint64_t count) {
  // 4294967297 cut to 32 bits would be 1 and take the singular. Here it becomes 967297 + 1000000 =
  // 1967297, which fits and keeps the last digits. The added million keeps 2000001 from becoming
  // 1.
  return count < 1000000 ? static_cast<unsigned long>(count)
                         : static_cast<unsigned long>(count % 1000000 + 1000000);
}

// Returns the language ("pl", or "" for English) that a locale or LANGUAGE entry names.
std::string languageOf(std::string_view name) {
  return name.substr(0, name.find_first_of("_.@")) == "pl" ? "pl" : "";
}

}  // namespace

const char* translated(const char* english) {
  // The view's length is dropped, so a NUL must follow the text in the catalogue's bytes, as it
  // does in the files msgfmt writes.
  if (catalogue_in_use != nullptr) return catalogue_in_use->find(english).data();
#ifndef KLASYFIKATOR_BUILT_IN_CATALOGUE
  return ::dgettext(kMessageDomain, english);
#else
  return english;
#endif
}

std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  std::size_t next = 0;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    // A "%" at the very end is copied as it is, so below there is a character after it to look at.
    if (pattern[at] != '%' || at + 1 == pattern.size()) {
      text += pattern[at];
      continue;
    }
    std::size_t index = next;
    std::size_t end = at + 1;
    if (pattern[end] >= '1' && pattern[end] <= '9' && end + 1 < pattern.size() &&
        pattern[end + 1] == '$') {
      // "%2$s" gives index 1. One digit is read, so the positions go from 1 to 9.
      index = static_cast<std::size_t>(pattern[end] - '1');
      end += 2;
    }
    if (pattern[end] == 's' && index < values.size()) {
      // The value is appended without being scanned, so a "%s" inside it stays as text.
      text += values.begin()[index];
      // A plain "%s" after a numbered one goes on from that number.
      next = index + 1;
      at = end;
    } else if (pattern[end] == '%') {
      text += '%';
      at = end;
    } else {
      // Just the "%" is written; the loop then copies what follows, so "%d", or a "%s" with no
      // value left, appears unchanged.
      text += '%';
    }
  }
  return text;
}

const char* translatedPlural(const char* singular, const char* plural, std::uint64_t count) {
  if (catalogue_in_use != nullptr) {
    return catalogue_in_use->findPlural(singular, plural, count).data();
  }
#ifndef KLASYFIKATOR_BUILT_IN_CATALOGUE
  return ::dngettext(kMessageDomain, singular, plural, pluralCount(count));
#else
  return count == 1 ? singular : plural;
#endif
}

std::string countOf(const char* singular, const char* plural, std::uint64_t count) {
  // The digits come from the full count, not from the one shortened for the plural rule.
  return filled(translatedPlural(singular, plural, count), {std::to_string(count)});
}

void useCatalogue(const MessageCatalogue* catalogue) { catalogue_in_use = catalogue; }

std::string languageToUse(const char* language, const char* lc_all, const char* lc_messages,
                          const char* lang, std::string_view system_language) {
  std::string locale(system_language);
  for (const char* set : {lc_all, lc_messages, lang}) {
    if (set != nullptr && *set != '\0') {
      locale = set;
      break;
    }
  }
  // Comes before LANGUAGE is looked at, so that the C locale overrides it.
  if (locale == "C" || locale == "POSIX") return "";
  for (std::string_view entries = language != nullptr ? language : ""; !entries.empty();) {
    const std::string_view entry = entries.substr(0, entries.find(':'));
    // English ends the search too: "de:en:pl" passes over "de", stops at "en" and gives English.
    if (entry.starts_with("pl") || entry.starts_with("en") || entry == "C") {
      return languageOf(entry);
    }
    // The last entry has no colon after it, so the step is held to what is left; remove_prefix()
    // must not go beyond the end.
    entries.remove_prefix(std::min(entries.size(), entry.size() + 1));
  }
  return languageOf(locale);
}
