/*
 * Checks and decodes UTF-8, and builds on that to show arbitrary bytes as escaped text, shell
 * words or JSON strings. escapedBytes() and shownShortened() both work on the pieces that
 * shownPieces() cuts, so that an escape or a character is never split. jsonString() walks the
 * bytes itself with utf8SequenceAt(), while quotedFileName() looks at single bytes and leaves the
 * encoding alone.
 */
#include "text/display_text.hpp"

#include <algorithm>
#include <vector>

// 0x80 to 0xbf are continuation bytes, 0xc0 and 0xc1 could only begin overlong forms, and leads
// above 0xf4 would pass U+10FFFF; all of these give 0.
std::size_t utf8LengthAfterLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

std::size_t utf8SequenceAt(std::string_view bytes, std::size_t at) {
  // Reads as 0 past the end. That is no continuation byte, so a sequence cut short fails the range
  // checks below without a length check of its own: "\xc4" alone gives 0.
  const auto byte = [&](std::size_t i) {
    return at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0u;
  };
  const unsigned lead = byte(0);
  const std::size_t length = utf8LengthAfterLead(static_cast<unsigned char>(lead));
  if (length <= 1) return length;
  // The lead byte also gives the range of the second byte (no overlong forms, no surrogates,
  // nothing above U+10FFFF); the others are 0x80 to 0xbf.
  const unsigned low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
  const unsigned high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

char32_t codePointOf(std::string_view sequence) {
  // Indexed by the sequence's length: the bits of the lead byte that belong to the code point. For
  // "ą" (0xc4 0x85), 0xc4 & 0x1f is 4, and 4 << 6 | 5 is 0x105.
  constexpr unsigned kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t code_point = static_cast<unsigned char>(sequence[0]) & kLeadBits[sequence.size()];
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    code_point = (code_point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3f);
  }
  return code_point;
}

std::size_t characterCount(std::string_view utf8) {
  std::size_t characters = 0;
  for (const char byte : utf8) characters += (static_cast<unsigned char>(byte) & 0xc0) != 0x80;
  return characters;
}

std::string_view characterAt(std::string_view bytes, std::size_t at) {
  // The minimum of 1 turns an invalid byte into a character of its own, so a caller that steps by
  // the size returned moves on.
  return bytes.substr(at, std::max<std::size_t>(utf8SequenceAt(bytes, at), 1));
}

namespace {

bool isPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// Appends how escapedBytes() shows `byte`.
void appendShown(std::string& out, unsigned char byte) {
  // The backslash is escaped too (as \x5c), so that a backslash in the output can only begin an
  // escape.
  if (isPrintableAscii(byte) && byte != '\\') {
    out += static_cast<char>(byte);
  } else {
    out += {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
  }
}

// Whether the character of the UTF-8 sequence `sequence` (two bytes or more) is shown as it is:
// not a control character (U+0080 to U+009F), and not one that shows nothing or turns the text
// around it (zero-width characters, line and paragraph separators, direction marks and
// overrides, the byte-order mark), which could make a message read otherwise than it says.
bool isShownAsIs(std::string_view sequence) {
  const char32_t c = codePointOf(sequence);
  return c >= 0xa0 && c != 0xad && !(c >= 0x200b && c <= 0x200f) && !(c >= 0x2028 && c <= 0x202e) &&
         !(c >= 0x2060 && c <= 0x206f) && c != 0xfeff;
}

// A piece of shown text: one byte escaped or as it is, or one character of UTF-8.
struct ShownPiece {
  std::string text;
  std::size_t width;  // in characters
};

// How escapedBytes() shows `bytes`, piece by piece.
std::vector<ShownPiece> shownPieces(std::string_view bytes, Letters letters) {
  std::vector<ShownPiece> pieces;
  for (std::size_t at = 0; at < bytes.size();) {
    // Without Letters::kShown every byte is taken singly, so each one beyond ASCII is escaped.
    const std::size_t length = letters == Letters::kShown ? utf8SequenceAt(bytes, at) : 1;
    if (length > 1 && isShownAsIs(bytes.substr(at, length))) {
      pieces.push_back({std::string(bytes.substr(at, length)), 1});
      at += length;
      continue;
    }
    // Also reached by a valid character that isn't shown as it is. Only its first byte is
    // consumed; the continuation bytes left over begin no sequence and are escaped in turn, so
    // U+200B becomes \xe2\x80\x8b.
    ShownPiece& piece = pieces.emplace_back();
    appendShown(piece.text, static_cast<unsigned char>(bytes[at]));
    piece.width = piece.text.size();
    ++at;
  }
  return pieces;
}

// Appends `byte` as a $'...' escape of the shell.
void appendShellEscape(std::string& out, unsigned char byte) {
  // The two strings pair up by position, so they must keep the same order and length.
  static constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
  static constexpr std::string_view kLetters = "abtnvfr";
  out += '\\';
  if (const auto at = kNamed.find(static_cast<char>(byte)); at != std::string_view::npos) {
    out += kLetters[at];
  } else {
    // Three octal digits, padded with zeros: 0x1b becomes \033.
    out += {static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
            static_cast<char>('0' + (byte & 7))};
  }
}

}  // namespace

std::string escapedBytes(std::string_view bytes, Letters letters) {
  std::string out;
  out.reserve(bytes.size());
  for (const ShownPiece& piece : shownPieces(bytes, letters)) out += piece.text;
  return out;
}

std::string shownShortened(std::string_view head, std::string_view tail, std::size_t length,
                           std::size_t width, Letters letters) {
  const bool whole = head.size() + tail.size() == length;
  // Joined before it is cut into pieces, as a character may lie across the border between head and
  // tail.
  const std::string joined = whole ? std::string(head) + std::string(tail) : std::string();
  const std::vector<ShownPiece> first =
      shownPieces(whole ? std::string_view(joined) : head, letters);
  const std::vector<ShownPiece> last = whole ? first : shownPieces(tail, letters);
  if (whole) {
    std::string shown;
    std::size_t shown_width = 0;
    for (const auto& piece : first) {
      shown += piece.text;
      shown_width += piece.width;
    }
    if (shown_width <= width) return shown;
  }
  constexpr std::string_view kGap = "...";
  // Unsigned, so a width under 3 would wrap around. An odd remainder favours the head: a width of
  // 10 leaves 3 for the tail and 4 for the head.
  const std::size_t tail_width = (width - kGap.size()) / 2;
  const std::size_t head_width = width - kGap.size() - tail_width;
  std::string start;
  std::size_t start_width = 0;
  for (const auto& piece : first) {
    // Stops at the first piece that doesn't fit instead of trying later ones, which would leave an
    // unmarked hole. The result can thus be shorter than width.
    if (start_width + piece.width > head_width) break;
    start += piece.text;
    start_width += piece.width;
  }
  std::string end;
  std::size_t end_width = 0;
  for (auto piece = last.rbegin(); piece != last.rend(); ++piece) {
    if (end_width + piece->width > tail_width) break;
    end.insert(0, piece->text);
    end_width += piece->width;
  }
  return start + std::string(kGap) + end;
}

std::string quotedFileName(std::string_view name) {
  bool has_control = false;
  for (const char c : name) has_control |= isControl(static_cast<unsigned char>(c));
  if (!has_control) return std::string(name);

  std::string out;
  // Whether a '...' part is open. It is opened only when an ordinary byte comes, so two control
  // characters in a row leave no empty quotes between them.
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
    // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped outside
    // and opens them again; in_quotes stays true.
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  if (in_quotes) out += '\'';
  return out;
}

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8SequenceAt(bytes, at);
    // Advances by one byte only, so that valid text right after a bad byte is kept. A three-byte
    // sequence missing its last byte gives two replacement characters.
    if (length == 0) {
      out += "\\ufffd";
      ++at;
      continue;
    }
    const char c = bytes[at];
    if (length > 1) {
      out.append(bytes.substr(at, length));
    } else if (c == '"' || c == '\\') {
      out.append(1, '\\').append(1, c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      const auto byte = static_cast<unsigned char>(c);
      out.append("\\u00").append(1, kHexDigits[byte >> 4]).append(1, kHexDigits[byte & 15]);
    } else {
      out += c;
    }
    at += length;
  }
  return out + "\"";
}
