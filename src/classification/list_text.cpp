#include "classification/list_text.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kRawBytes = 64 * 1024;
constexpr std::uint32_t kReplacement = 0xFFFD;

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// How many of a list's first bytes tell whether it looks like UTF-16 without a mark.
constexpr std::size_t kLookedAt = 64;

// Returns whether `start` holds a NUL in every other byte, from the first or from the second,
// and in no other: ASCII text in UTF-16, big- or little-endian.
bool looksLikeUtf16(std::string_view start) {
  if (start.size() < 4) return false;
  for (const std::size_t nul_first : {0, 1}) {
    bool alternates = true;
    for (std::size_t at = 0; at < start.size() && alternates; ++at) {
      alternates = (start[at] == '\0') == (at % 2 == nul_first);
    }
    if (alternates) return true;
  }
  return false;
}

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

bool ListText::rewindTo(std::uint64_t offset) {
  if (encoding_ != Encoding::kAsItIs || !list_.rewindTo(offset)) return false;
  text_.clear();  // the first bytes, when they are not all given yet
  given_ = 0;
  return true;
}

// Reads the first bytes: a UTF-16 byte-order mark is dropped, other bytes are kept to be read.
void ListText::findEncoding() {
  char start[kLookedAt];
  std::size_t filled = 0;
  while (filled < kLookedAt) {
    const std::size_t count = list_.read(start + filled, kLookedAt - filled);
    if (count == 0) break;
    filled += count;
  }
  const std::string_view first(start, filled);
  if (first.starts_with("\xff\xfe")) {
    encoding_ = Encoding::kUtf16LittleEndian;
    odd_byte_.assign(first.substr(2));  // decoded with what follows
  } else if (first.starts_with("\xfe\xff")) {
    encoding_ = Encoding::kUtf16BigEndian;
    odd_byte_.assign(first.substr(2));
  } else {
    encoding_ = Encoding::kAsItIs;
    text_.assign(first);
    looks_like_utf16_ = looksLikeUtf16(first);
  }
}

bool ListText::decodeMore() {
  std::string raw = std::move(odd_byte_);
  odd_byte_.clear();
  const std::size_t kept = raw.size();
  raw.resize(kept + kRawBytes);
  const std::size_t count = list_.read(raw.data() + kept, kRawBytes);
  raw.resize(kept + count);
  if (count == 0 && raw.size() < 2) {  // the end: what waits is left unpaired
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
