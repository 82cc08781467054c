#include "classification/list_text.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kRawBytes = 64 * 1024;
constexpr std::uint32_t kReplacement = 0xFFFD;

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

std::size_t ListText::read(char* buffer, std::size_t capacity) {
  if (encoding_ == Encoding::kUnknown) findEncoding();
  while (given_ == text_.size()) {
    if (encoding_ == Encoding::kAsItIs) return list_.read(buffer, capacity);
    text_.clear();
    given_ = 0;
    if (!decodeMore()) return 0;
  }
  const std::size_t count = std::min(capacity, text_.size() - given_);
  std::memcpy(buffer, text_.data() + given_, count);
  given_ += count;
  return count;
}

// Reads the first two bytes: a UTF-16 byte-order mark is dropped, other bytes are kept to be read.
void ListText::findEncoding() {
  char start[2];
  std::size_t filled = 0;
  while (filled < 2) {
    const std::size_t count = list_.read(start + filled, 2 - filled);
    if (count == 0) break;
    filled += count;
  }
  const std::string_view first(start, filled);
  if (first == "\xff\xfe") {
    encoding_ = Encoding::kUtf16LittleEndian;
  } else if (first == "\xfe\xff") {
    encoding_ = Encoding::kUtf16BigEndian;
  } else {
    encoding_ = Encoding::kAsItIs;
    text_.assign(first);
  }
}

bool ListText::decodeMore() {
  std::string raw = std::move(odd_byte_);
  const std::size_t kept = raw.size();
  raw.resize(kept + kRawBytes);
  const std::size_t count = list_.read(raw.data() + kept, kRawBytes);
  raw.resize(kept + count);
  if (count == 0) {  // the end: what waits is left unpaired
    odd_byte_.clear();
    if (high_ != 0 || !raw.empty()) appendCodePoint(kReplacement);
    high_ = 0;
    return !text_.empty();
  }
  const bool little = encoding_ == Encoding::kUtf16LittleEndian;
  std::size_t at = 0;
  for (; at + 1 < raw.size(); at += 2) {
    const auto first = static_cast<unsigned char>(raw[at]);
    const auto second = static_cast<unsigned char>(raw[at + 1]);
    const std::uint32_t unit = little ? first | (second << 8) : (first << 8) | second;
    if (high_ != 0 && isLowSurrogate(unit)) {
      appendCodePoint(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      continue;
    }
    if (high_ != 0) appendCodePoint(kReplacement);
    high_ = 0;
    if (isHighSurrogate(unit)) {
      high_ = unit;
    } else {
      appendCodePoint(isLowSurrogate(unit) ? kReplacement : unit);
    }
  }
  odd_byte_ = raw.substr(at);
  return true;
}

void ListText::appendCodePoint(std::uint32_t code_point) {
  const auto byte = [](std::uint32_t value) { return static_cast<char>(value); };
  if (code_point < 0x80) {
    text_ += byte(code_point);
  } else if (code_point < 0x800) {
    text_ += byte(0xC0 | (code_point >> 6));
    text_ += byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text_ += byte(0xE0 | (code_point >> 12));
    text_ += byte(0x80 | ((code_point >> 6) & 0x3F));
    text_ += byte(0x80 | (code_point & 0x3F));
  } else {
    text_ += byte(0xF0 | (code_point >> 18));
    text_ += byte(0x80 | ((code_point >> 12) & 0x3F));
    text_ += byte(0x80 | ((code_point >> 6) & 0x3F));
    text_ += byte(0x80 | (code_point & 0x3F));
  }
}
