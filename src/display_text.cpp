/*
 * Turns raw bytes into text to print: escaped, cut to a width, quoted for a shell or as a JSON
 * string. appendShown() decides how one byte looks for both escapedBytes() and shownShortened(),
 * so the two agree. quotedFileName() uses shell escapes of its own, and jsonString() expects text
 * that is already escaped.
 */
#include "display_text.hpp"

#include <vector>

namespace {

bool isPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// Appends how escapedBytes() shows `byte`.
void appendShown(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  // The backslash is escaped as well, so that a literal \x0a in the input, shown as \x5cx0a, can't
  // be mistaken for a line feed.
  if (isPrintableAscii(byte) && byte != '\\') {
    out += static_cast<char>(byte);
  } else {
    out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
  }
}

// How escapedBytes() shows each byte of `bytes`, one string a byte.
std::vector<std::string> shownPieces(std::string_view bytes) {
  std::vector<std::string> pieces;
  for (const char byte : bytes)
    appendShown(pieces.emplace_back(), static_cast<unsigned char>(byte));
  return pieces;
}

// Appends `byte` as a $'...' escape of the shell.
void appendShellEscape(std::string& out, unsigned char byte) {
  static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
  static constexpr std::string_view kLetters = "abtnvfr";
  out += '\\';
  if (const auto at = kNamed.find(static_cast<char>(byte)); at != std::string_view::npos) {
    out += kLetters[at];
  } else {
    // Octal, in three digits: 0x1b (27) gives 0, 3 and 3, so \033.
    out += {static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
            static_cast<char>('0' + (byte & 7))};
  }
}

}  // namespace

std::string escapedBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) appendShown(out, static_cast<unsigned char>(byte));
  return out;
}

std::string shownShortened(std::string_view head, std::string_view tail, std::size_t length,
                           std::size_t width) {
  // When the parts make up the whole text they are joined, since one may be too short to fill its
  // side: the end may have to come out of head.
  const bool whole = head.size() + tail.size() == length;
  const std::string joined = whole ? std::string(head) + std::string(tail) : std::string();
  const std::vector<std::string> first = shownPieces(whole ? std::string_view(joined) : head);
  const std::vector<std::string> last = whole ? first : shownPieces(tail);
  if (whole) {
    std::string shown;
    for (const auto& piece : first) shown += piece;
    if (shown.size() <= width) return shown;
  }
  constexpr std::string_view kGap = "...";
  // Width 10 leaves 7 characters beside the gap: 3 for the tail and 4 for the head.
  const std::size_t tail_width = (width - kGap.size()) / 2;
  const std::size_t head_width = width - kGap.size() - tail_width;
  std::string start;
  for (const auto& piece : first) {
    // Stops at the first piece that doesn't fit instead of skipping it, so that start stays an
    // unbroken beginning of the text.
    if (start.size() + piece.size() > head_width) break;
    start += piece;
  }
  std::string end;
  for (auto piece = last.rbegin(); piece != last.rend(); ++piece) {
    if (end.size() + piece->size() > tail_width) break;
    end.insert(0, *piece);
  }
  return start + std::string(kGap) + end;
}

std::string quotedFileName(std::string_view name) {
  bool has_control = false;
  for (const char c : name) has_control |= isControl(static_cast<unsigned char>(c));
  if (!has_control) return std::string(name);

  std::string out;
  bool in_quotes = false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (isControl(byte)) {
      if (in_quotes) out += '\'';
      out += "$'";
      appendShellEscape(out, byte);
      out += '\'';
      in_quotes = false;
      continue;
    }
    if (!in_quotes) out += '\'';
    in_quotes = true;
    // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
    // again.
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  if (in_quotes) out += '\'';
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // The backslash of an escape such as \x0a is doubled, so a JSON reader gets the escape back as
    // text.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
