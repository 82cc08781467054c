// Bytes from outside (a list's numerals, file names) made safe to show on a terminal or in JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Returns `bytes` with every byte that is not printable ASCII, and the backslash, written as
// "\xHH" (two lower-case hex digits), so that the text holds only printable ASCII.
std::string escapedBytes(std::string_view bytes);

// Returns `bytes` as escapedBytes() shows it, but at most `width` characters long (width >= 5):
// when longer, its first and last characters around "...", cut between whole escapes.
// `length` is the size of the whole text, of which `head` holds the first and `tail` the last
// bytes; each must hold at least `width` bytes unless head + tail is the whole text.
std::string shownShortened(std::string_view head, std::string_view tail, std::size_t length,
                           std::size_t width);

// Returns `name` as is, or, when it holds a control character (a line end among them), quoted
// for a POSIX shell as GNU tools quote it: 'a'$'\n''b'.
std::string quotedFileName(std::string_view name);

// Returns `text` as a JSON string, in double quotes. Requires printable ASCII text, such as
// escapedBytes() returns.
std::string jsonString(std::string_view text);
