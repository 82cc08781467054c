// Bytes from outside (a list's numerals, file names) made safe to show on a terminal or in JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The hexadecimal digits, lower case, by their value.
inline constexpr std::string_view kHexDigits = "0123456789abcdef";

// Returns the length of the UTF-8 sequence that `lead` begins (1 for ASCII), or 0 when no valid
// sequence begins with it.
std::size_t utf8LengthAfterLead(unsigned char lead);

// Returns the length of the valid UTF-8 sequence at `bytes[at]` (1 for ASCII), or 0 when the
// byte there does not begin one, or begins one that `bytes` cuts short. Requires at < size.
std::size_t utf8SequenceAt(std::string_view bytes, std::size_t at);

// Returns the code point of `sequence`, a valid UTF-8 sequence (utf8SequenceAt() long).
char32_t codePointOf(std::string_view sequence);

// Returns how many characters the UTF-8 text `utf8` holds: its bytes but for continuation bytes,
// as wide as a terminal shows it where every character takes one column.
std::size_t characterCount(std::string_view utf8);

// Returns the character at `bytes[at]`: the valid UTF-8 sequence that begins there, or else the
// byte alone. Requires at < size.
std::string_view characterAt(std::string_view bytes, std::size_t at);

// Whether text shown to the user may hold letters beyond ASCII: where the terminal takes UTF-8
// (the locale's character set is UTF-8, or a Windows console), they are shown as they are.
enum class Letters { kEscaped, kShown };

// Returns `bytes` with every byte that is not printable ASCII, and the backslash, written as
// "\xHH" (two lower-case hex digits), so that the text holds only printable ASCII; with
// Letters::kShown, a printable character of valid UTF-8 beyond ASCII (such as "ą") stays as it
// is, while control characters, invalid bytes, and characters that show nothing or turn the
// text's direction are escaped byte by byte.
std::string escapedBytes(std::string_view bytes, Letters letters = Letters::kEscaped);

// Returns `bytes` as escapedBytes() shows it, but at most `width` characters long (width >= 5):
// when longer, its first and last characters around "...", cut between whole escapes and
// characters. `length` is the size of the whole text, of which `head` holds the first and `tail`
// the last bytes; each must hold at least `width` bytes unless head + tail is the whole text.
std::string shownShortened(std::string_view head, std::string_view tail, std::size_t length,
                           std::size_t width, Letters letters = Letters::kEscaped);

// Returns `name` as is, or, when it holds a control character (a line end among them), quoted
// for a POSIX shell as GNU tools quote it: 'a'$'\n''b'.
std::string quotedFileName(std::string_view name);

// Returns `bytes` as a JSON string, in double quotes: UTF-8 as it stands, with JSON's escapes for
// '"', '\\' and the control characters (\\n, \\t, ... and \\u00XX, DEL among them), and each byte
// that is not part of valid UTF-8 as U+FFFD, the replacement character.
std::string jsonString(std::string_view bytes);
