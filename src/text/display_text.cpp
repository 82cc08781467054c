#include "text/display_text.hpp"

#include <vector>

std::size_t utf8LengthAfterLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

std::size_t utf8SequenceAt(std::string_view bytes, std::size_t at) {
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

namespace {

bool isPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// Appends how escapedBytes() shows `byte`.
void appendShown(std::string& out, unsigned char byte) {
  if (isPrintableAscii(byte) && byte != '\\') {
    out += static_cast<char>(byte);
  } else {
    out += {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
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
  const std::size_t tail_width = (width - kGap.size()) / 2;
  const std::size_t head_width = width - kGap.size() - tail_width;
  std::string start;
  for (const auto& piece : first) {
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
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  if (in_quotes) out += '\'';
  return out;
}

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8SequenceAt(bytes, at);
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
