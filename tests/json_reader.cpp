/*
 * Parses JSON text by recursive descent into a tree of JsonValue and writes such a tree back as
 * compact text. parseJson hands the text to a Reader, whose readValue picks a method by the first
 * byte and is called again by the array and object readers for what they contain. These methods
 * share one position, which moves forward only, so a fault ends the whole parse and nothing is
 * tried twice. Numbers stay as the text they were written in, while strings are decoded to UTF-8
 * and escaped again on output.
 */
#include "json_reader.hpp"

#include <cstdint>
#include <iomanip>

namespace testing_support {

namespace {

// The outermost value has depth 0, so 257 nested brackets are still read and the 258th, at depth
// 256 + 1, is refused. The limit bounds the recursion, and so the stack, on hostile or broken
// text.
constexpr int kDeepest = 256;  // nesting beyond this is refused rather than followed

// Reads one value at a time from the text; each read returns false at the first fault.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Space is allowed on both sides of the value, but the position must then be at the very end:
  // "true false" reads `true` and fails here.
  bool readDocument(JsonValue& value) {
    skipSpace();
    if (!readValue(value, 0)) return false;
    skipSpace();
    return at_ == text_.size();
  }

 private:
  // Expects a fresh `value`: the branches set only what differs from its defaults, so `false` and
  // `null` rely on them. On failure the value may be half filled.
  bool readValue(JsonValue& value, int depth) {
    if (depth > kDeepest || at_ == text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return readObject(value, depth);
      case '[':
        return readArray(value, depth);
      case '"':
        value.kind = JsonValue::Kind::kString;
        return readString(value.text);
      case 't':
        value.kind = JsonValue::Kind::kBoolean;
        value.boolean = true;
        return readWord("true");
      case 'f':
        value.kind = JsonValue::Kind::kBoolean;
        return readWord("false");
      case 'n':
        return readWord("null");
      default:
        // Whatever starts no other value is tried as a number, so a stray byte such as ']' or '+'
        // is refused by readNumber.
        value.kind = JsonValue::Kind::kNumber;
        return readNumber(value.text);
    }
  }

  bool readObject(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kObject;
    return readSequence('}', [&] {
      std::string key;
      if (peek() != '"' || !readString(key) || value.contains(key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      JsonValue member;
      if (!readValue(member, depth + 1)) return false;
      value.members.emplace_back(std::move(key), std::move(member));
      return true;
    });
  }

  bool readArray(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::kArray;
    return readSequence(']', [&] {
      JsonValue item;
      if (!readValue(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      return true;
    });
  }

  // After an opening bracket: the elements that `readElement` reads, separated by commas, up to
  // `closing`; none, or none after the last comma, only as the standard allows.
  template <typename ReadElement>
  bool readSequence(char closing, ReadElement readElement) {
    // readValue has only looked at the bracket; this steps over it.
    ++at_;
    skipSpace();
    // The only place where an empty sequence is accepted. After a comma an element must follow, so
    // "[1,]" fails when readElement meets the ']'.
    if (take(closing)) return true;
    do {
      skipSpace();
      if (!readElement()) return false;
      skipSpace();
    } while (take(','));
    return take(closing);
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool readNumber(std::string& number) {
    const std::size_t start = at_;
    take('-');
    // A leading zero must stand alone: "0.5" goes on to the fraction, "01" is refused.
    if (take('0')) {
      if (isDigit(peek())) return false;
    } else if (!readDigits()) {
      return false;
    }
    if (take('.') && !readDigits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!readDigits()) return false;
    }
    // Kept as written, with no conversion, so neither precision nor range is lost.
    number = text_.substr(start, at_ - start);
    return true;
  }

  // Appends to `string`, which callers pass empty. The position is on the opening quote at the
  // start and just past the closing one on success.
  bool readString(std::string& string) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20) return false;
      if (byte == '\\') {
        if (!readEscape(string)) return false;
      } else if (!readUtf8Character(string)) {
        return false;
      }
    }
    return false;
  }

  // Starts on the backslash. If the text ends after it, peek() gives '\0', which no case matches,
  // so the escape is refused.
  bool readEscape(std::string& string) {
    ++at_;
    const char escaped = peek();
    ++at_;
    switch (escaped) {
      case '"':
      case '\\':
      case '/':
        string += escaped;
        return true;
      case 'b':
        string += '\b';
        return true;
      case 'f':
        string += '\f';
        return true;
      case 'n':
        string += '\n';
        return true;
      case 'r':
        string += '\r';
        return true;
      case 't':
        string += '\t';
        return true;
      case 'u':
        return readCodePointEscape(string);
      default:
        return false;
    }
  }

  // After "\u": four hexadecimal digits, and a second escape for a surrogate pair.
  bool readCodePointEscape(std::string& string) {
    std::uint32_t code = 0;
    // A low surrogate can't come first.
    if (!readHex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!take('\\') || !take('u') || !readHex4(low) || low < 0xDC00 || low > 0xDFFF) {
        return false;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(string, code);
    return true;
  }

  // Adds digits to what `code` holds, so it must be 0 at the call.
  bool readHex4(std::uint32_t& code) {
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = peek();
      const int digit = isDigit(c)               ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
      if (digit < 0) return false;
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  // One character of UTF-8 as it stands: no overlong form, no surrogate, nothing past U+10FFFF.
  bool readUtf8Character(std::string& string) {
    const auto lead = static_cast<unsigned char>(text_[at_]);
    // Leads 0xC0 and 0xC1 are left out because they could only begin overlong forms, and those
    // from 0xF5 because they lie past U+10FFFF.
    const int length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;  // a continuation byte, or never UTF-8
    // Checked before the loop, which indexes the following bytes without a check of its own.
    if (length == 0 || at_ + length > text_.size()) return false;
    // Drops the length bits of the lead: the mask is 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[at_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The least code that needs each length, indexed by it. E0 80 AF decodes to 0x2F, below 0x800,
    // and so is refused as overlong.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    string.append(text_.substr(at_, length));
    at_ += length;
    return true;
  }

  // Expects a code that is no surrogate and at most 0x10FFFF, as readCodePointEscape ensures. For
  // 0xE9 it puts 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
  static void appendUtf8(std::string& string, std::uint32_t code) {
    const auto put = [&](std::uint32_t byte) { string += static_cast<char>(byte); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }

  // False if there was no digit at all, which is how "1." and "1e" are refused.
  bool readDigits() {
    const std::size_t start = at_;
    while (isDigit(peek())) ++at_;
    return at_ > start;
  }
  bool readWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  void skipSpace() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++at_;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  // '\0' at the end lets callers look ahead without a bounds check. A real NUL byte looks the
  // same, but no caller accepts one.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // A view only: the text must outlive the Reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

void writeString(std::ostream& out, std::string_view string) {
  out << '"';
  for (const char c : string) {
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The width holds for one output only, but std::hex stays until changed, hence std::dec.
      out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<int>(c)
          << std::dec;
    } else {
      out << c;
    }
  }
  out << '"';
}

}  // namespace

// A missing key, or a value that isn't an object, gives a shared null, so lookups can be chained
// without checks. Otherwise the reference points into this value and lasts no longer than its
// members do.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  static const JsonValue kNothing;
  for (const auto& [name, value] : members) {
    if (name == key) return value;
  }
  return kNothing;
}

bool JsonValue::contains(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) return true;
  }
  return false;
}

// A value filled in part before a fault is dropped, never returned.
std::optional<JsonValue> parseJson(std::string_view text) {
  JsonValue value;
  if (!Reader(text).readDocument(value)) return std::nullopt;
  return value;
}

// Arrays and objects come back to this operator for their elements, so the output nests as deep as
// the value.
std::ostream& operator<<(std::ostream& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::kNull:
      return out << "null";
    case JsonValue::Kind::kBoolean:
      return out << (value.boolean ? "true" : "false");
    case JsonValue::Kind::kNumber:
      return out << value.text;
    case JsonValue::Kind::kString:
      writeString(out, value.text);
      return out;
    case JsonValue::Kind::kArray:
      out << '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        out << (i > 0 ? "," : "") << value.items[i];
      }
      return out << ']';
    case JsonValue::Kind::kObject:
      out << '{';
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        out << (i > 0 ? "," : "");
        writeString(out, value.members[i].first);
        out << ':' << value.members[i].second;
      }
      return out << '}';
  }
  return out;
}

}  // namespace testing_support
