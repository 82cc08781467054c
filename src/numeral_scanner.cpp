#include "numeral_scanner.hpp"

#include "binary_numerals.hpp"
#include "byte_words.hpp"

namespace {

using byte_words::kWordBytes;

// Tells the whitespace characters: space, tab, line feed, vertical tab, form feed, return.
bool isWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where a numeral ends, and how many '0' characters it holds.
struct NumeralEnd {
  std::size_t position;  // of the whitespace byte after the numeral
  std::size_t zeros;
};

// Scans the numeral that starts at `from`, eight bytes at a time: only a byte below '!' can be
// whitespace. Requires a whitespace byte to follow the numeral, with room for a word after it.
NumeralEnd scanNumeral(const char* bytes, std::size_t from) {
  std::size_t zeros = 0;
  for (;;) {
    const std::uint64_t word = byte_words::load(bytes + from);
    const std::uint64_t zero_flags = byte_words::flagEqual(word, '0');
    const std::uint64_t low = byte_words::flagBelowFromFirst(word, '!');
    if (low == 0) {
      zeros += byte_words::countFlagged(zero_flags);
      from += kWordBytes;
      continue;
    }
    const std::size_t first = byte_words::firstFlagged(low);
    const std::uint64_t before_first = (std::uint64_t{1} << (8 * first)) - 1;
    zeros += byte_words::countFlagged(zero_flags & before_first);
    from += first;
    if (isWhitespace(bytes[from])) return {from, zeros};
    ++from;  // a control character that is part of the numeral
  }
}

// Returns naDziesietny of the `length` bytes before `end`, reading the 32 bytes before `end`
// whatever the length, so that no branch depends on it.
std::int32_t valueEndingAt(const char* end, std::size_t length) {
  std::uint32_t bits = 0;
  for (const char* word = end - 4 * kWordBytes; word < end; word += kWordBytes) {
    bits = (bits << kWordBytes) |
           byte_words::flagsAsDigits(byte_words::flagEqual(byte_words::load(word), '1'));
  }
  const std::uint32_t numeral_bits = length >= 32 ? ~0U : (1U << length) - 1;
  return static_cast<std::int32_t>(bits & numeral_bits);
}

}  // namespace

NumeralScanner::NumeralScanner(ByteSource& source, std::size_t block_size)
    : source_(source),
      block_size_(block_size > 0 ? block_size : 1),
      buffer_(kLookBack + block_size_ + kWordBytes) {}

bool NumeralScanner::refill() {
  position_ = 0;
  filled_ = source_exhausted_ ? 0 : source_.read(bytes(), block_size_);
  source_exhausted_ = filled_ == 0;
  bytes()[filled_] = ' ';
  return !source_exhausted_;
}

bool NumeralScanner::atEnd() {
  for (;;) {
    while (position_ < filled_ && isWhitespace(bytes()[position_])) ++position_;
    if (position_ < filled_) return false;
    if (!refill()) return true;
  }
}

Numeral NumeralScanner::next() {
  if (atEnd()) return {};
  const std::size_t start = position_;
  const NumeralEnd end = scanNumeral(bytes(), start);
  position_ = end.position;
  if (position_ == filled_) return nextAcrossBlocks(start);
  const std::size_t length = position_ - start;
  return {{bytes() + start, length},
          valueEndingAt(bytes() + position_, length),
          end.zeros > length - end.zeros};
}

Numeral NumeralScanner::nextAcrossBlocks(std::size_t start) {
  carried_.assign(bytes() + start, filled_ - start);
  while (refill()) {
    position_ = scanNumeral(bytes(), 0).position;
    carried_.append(bytes(), position_);
    if (position_ < filled_) break;
  }
  return {carried_, naDziesietny(carried_), czyWiecej(carried_)};
}
