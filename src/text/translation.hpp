// Messages in the user's language. Every text the program shows people is written in English in
// the code and marked as gettext marks it: _("...") where it is shown, N_("...") where it is
// only named and translated later, translatedPlural() and countOf() for a count. xgettext collects
// them into po/klasyfikator.pot; the catalogue of the user's language (po/pl.po) gives the
// translation. On Linux that is the C library's gettext; on Windows a catalogue built into the
// program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class MessageCatalogue;

// The name of the program's catalogue: "klasyfikator.mo".
inline constexpr const char* kMessageDomain = "klasyfikator";

// Returns `english` in the language chosen by useCatalogue() or, with the C library's gettext,
// by the locale; `english` itself when there is no translation. Valid for the life of the
// program.
const char* translated(const char* english);

#define _(english) translated(english)
#define N_(english) english

// Returns `pattern` with each "%s" replaced by the next of `values`, "%N$s" by the Nth, and "%%"
// by "%": the placeholders that gettext's c-format checks, so that a translation may put the
// values in another order.
std::string filled(std::string_view pattern, std::initializer_list<std::string_view> values);

// Returns the form of the message whose English forms are `singular` and `plural` that the
// language uses for `count`, as ngettext() does. Valid for the life of the program.
const char* translatedPlural(const char* singular, const char* plural, std::uint64_t count);

// Returns the form for `count` of `singular`/`plural`, its "%s" filled with `count` in plain
// digits: countOf("%s numeral", "%s numerals", 5) is "5 numerals", or "5 liczb".
std::string countOf(const char* singular, const char* plural, std::uint64_t count);

// Where the program takes its messages from: `catalogue` (which must outlive every message
// looked up), or, when it is null, the English of the code or the C library's gettext.
void useCatalogue(const MessageCatalogue* catalogue);

// Returns the language whose catalogue a program without the C library's gettext should use, as
// gettext chooses: LANGUAGE (a list, the first one known), unless the locale is "C" or
// "POSIX"; the locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, or
// else the system's language (`system_language`, such as "pl"). Returns "pl" for Polish and ""
// for English. The arguments are the variables' values, null when unset.
std::string languageToUse(const char* language, const char* lc_all, const char* lc_messages,
                          const char* lang, std::string_view system_language);
