// A catalogue of translated messages in GNU gettext's .mo format, read from bytes in memory: what
// the program finds its messages in where the C library has no gettext (on Windows, where the
// catalogue is built into the .exe).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

class MessageCatalogue {
 public:
  // Reads the .mo file `mo`, whose bytes must outlive the catalogue. Throws std::invalid_argument
  // when they are not a .mo file, or when its plural rule is not one this reader knows (English's
  // or Polish's).
  explicit MessageCatalogue(std::string_view mo);

  // Returns the translation of `english`, or `english` itself when the catalogue has none. Valid
  // as long as the catalogue's bytes and `english` are.
  std::string_view find(std::string_view english) const;

  // Returns the form for `count` of the message whose English forms are `singular` and `plural`,
  // or the English one for `count` when the catalogue has none.
  std::string_view findPlural(std::string_view singular, std::string_view plural,
                              std::uint64_t count) const;

 private:
  enum class PluralRule { kOneOrMany, kPolish };

  // Pairs of the singular msgid and the msgstr, in the order of the msgids' bytes.
  std::vector<std::pair<std::string_view, std::string_view>> translations_;

  // Returns the msgstr of `english`, or nothing when the catalogue has none (or an empty one).
  std::string_view translationOf(std::string_view english) const;
  PluralRule plural_rule_ = PluralRule::kOneOrMany;
};
