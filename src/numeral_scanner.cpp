#include "numeral_scanner.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "binary_numerals.hpp"
#include "byte_words.hpp"

namespace {

using byte_words::kWordBytes;

// Tells the whitespace characters: space, tab, line feed, vertical tab, form feed, return.
bool isWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Where a numeral ends, how many '0' characters it holds, and whether it holds other bytes than
// '0' and '1'.
struct NumeralEnd {
  std::size_t position;  // of the whitespace byte after the numeral
  std::size_t zeros;
  bool other_bytes;
};

bool isBinaryDigit(char c) { return c == '0' || c == '1'; }

// Counts the line feeds among `size` bytes.
std::uint64_t countLineFeeds(const char* bytes, std::size_t size) {
  std::uint64_t count = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  // 64 bytes at a time; per-byte tallies are summed before they can overflow.
  const __m128i line_feed = _mm_set1_epi8('\n');
  auto line_feeds_at = [&](std::size_t offset) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
    return _mm_cmpeq_epi8(chunk, line_feed);  // -1 in each byte that is a line feed
  };
  while (size - at >= 64) {
    const std::size_t rounds = std::min<std::size_t>((size - at) / 64, 63);
    __m128i tally = _mm_setzero_si128();
    for (std::size_t round = 0; round < rounds; ++round, at += 64) {
      const __m128i pair_1 = _mm_add_epi8(line_feeds_at(at), line_feeds_at(at + 16));
      const __m128i pair_2 = _mm_add_epi8(line_feeds_at(at + 32), line_feeds_at(at + 48));
      tally = _mm_sub_epi8(tally, _mm_add_epi8(pair_1, pair_2));
    }
    const __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  return count + static_cast<std::uint64_t>(std::count(bytes + at, bytes + size, '\n'));
}

// Scans the numeral that starts at `from`, eight bytes at a time: only a byte below '!' can be
// whitespace. Requires a whitespace byte to follow the numeral, with room for a word after it.
NumeralEnd scanNumeral(const char* bytes, std::size_t from) {
  // A byte is '0' or '1' when it differs from '0' in its lowest bit at most.
  constexpr std::uint64_t kDigitsWithoutLowBit = byte_words::kLowBits * '0';
  std::size_t zeros = 0;
  std::uint64_t others = 0;  // nonzero once a byte other than a binary digit was seen
  for (;;) {
    const std::uint64_t word = byte_words::load(bytes + from);
    const std::uint64_t zero_flags = byte_words::flagEqual(word, '0');
    const std::uint64_t not_digits = (word ^ kDigitsWithoutLowBit) & ~byte_words::kLowBits;
    const std::uint64_t low = byte_words::flagBelowFromFirst(word, '!');
    if (low == 0) {
      zeros += byte_words::countFlagged(zero_flags);
      others |= not_digits;
      from += kWordBytes;
      continue;
    }
    const std::size_t first = byte_words::firstFlagged(low);
    const std::uint64_t before_first = (std::uint64_t{1} << (8 * first)) - 1;
    zeros += byte_words::countFlagged(zero_flags & before_first);
    others |= not_digits & before_first;
    from += first;
    if (isWhitespace(bytes[from])) return {from, zeros, others != 0};
    others |= 1;  // a control character that is part of the numeral
    ++from;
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
      buffer_(new char[kLookBack + std::max(block_size_, kByteOrderMark.size()) + kWordBytes]) {
  std::memset(buffer_.get(), ' ', kLookBack);  // the look back before the first numeral
}

bool NumeralScanner::refill() {
  countLinesOfBlock();
  position_ = 0;
  filled_ = 0;
  readAtLeast(1);
  if (at_list_start_) {
    at_list_start_ = false;
    readAtLeast(kByteOrderMark.size());
    if (std::string_view(bytes(), filled_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      filled_ -= kByteOrderMark.size();
      std::memmove(bytes(), bytes() + kByteOrderMark.size(), filled_);
      readAtLeast(1);
    }
  }
  std::memset(bytes() + filled_, ' ', kWordBytes);  // stops every scan within the block
  return filled_ > 0;
}

void NumeralScanner::readAtLeast(std::size_t size) {
  const std::size_t capacity = std::max(size, block_size_);
  while (filled_ < size && !source_exhausted_) {
    const std::size_t count = source_.read(bytes() + filled_, capacity - filled_);
    source_exhausted_ = count == 0;
    filled_ += count;
  }
}

void NumeralScanner::countLinesOfBlock() {
  const std::uint64_t line_feeds = countLineFeeds(bytes(), filled_);
  lines_before_block_ += line_feeds;
  if (line_feeds == 0) {
    column_at_block_start_ += filled_;
    return;
  }
  std::size_t line_start = filled_;
  while (bytes()[line_start - 1] != '\n') --line_start;
  column_at_block_start_ = filled_ - line_start;
}

TextPlace NumeralScanner::placeOfFirstOtherByte(const Numeral& numeral) const {
  const auto other = std::find_if_not(numeral.text.begin(), numeral.text.end(), isBinaryDigit);
  const auto offset = static_cast<std::uint64_t>(other - numeral.text.begin());
  const char* block = buffer_.get() + kLookBack;
  if (numeral.text.data() == carried_.data()) {
    // The numeral began in an earlier block, on the line this block starts with.
    const std::uint64_t start_column = column_at_block_start_ - (carried_.size() - position_);
    return {lines_before_block_ + 1, start_column + offset + 1};
  }
  const auto start = static_cast<std::size_t>(numeral.text.data() - block);
  const std::uint64_t line_feeds = countLineFeeds(block, start);
  std::uint64_t start_column = column_at_block_start_ + start;
  if (line_feeds > 0) {
    std::size_t line_start = start;
    while (block[line_start - 1] != '\n') --line_start;
    start_column = start - line_start;
  }
  return {lines_before_block_ + line_feeds + 1, start_column + offset + 1};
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
          end.zeros > length - end.zeros,
          end.other_bytes};
}

Numeral NumeralScanner::nextAcrossBlocks(std::size_t start) {
  carried_.assign(bytes() + start, filled_ - start);
  while (refill()) {
    position_ = scanNumeral(bytes(), 0).position;
    carried_.append(bytes(), position_);
    if (position_ < filled_) break;
  }
  const bool other_bytes =
      std::find_if_not(carried_.begin(), carried_.end(), isBinaryDigit) != carried_.end();
  return {carried_, naDziesietny(carried_), czyWiecej(carried_), other_bytes};
}
