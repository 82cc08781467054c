/*
 * Reads a list block by block and hands out its numerals, keeping line and column counts as blocks
 * are dropped. atEnd() refills the buffer and has a block's numerals found in one go; next() then
 * gives them out one by one. A numeral that touches the block's end is copied to carried_ and
 * joined with what follows, or given in pieces once it outgrows the block size, with its figures
 * gathered in long_. stretchAhead() instead hands out the unscanned rest of a block. Returned text
 * points into buffers that later calls overwrite.
 */
#include "numeral_scanner.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "binary_numerals.hpp"

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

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
    // Each round adds at most 4 to a byte of the tally, so 63 rounds reach at most 252; a 64th
    // could make it 256, which wraps to 0.
    const std::size_t rounds = std::min<std::size_t>((size - at) / 64, 63);
    __m128i tally = _mm_setzero_si128();
    for (std::size_t round = 0; round < rounds; ++round, at += 64) {
      const __m128i pair_1 = _mm_add_epi8(line_feeds_at(at), line_feeds_at(at + 16));
      const __m128i pair_2 = _mm_add_epi8(line_feeds_at(at + 32), line_feeds_at(at + 48));
      tally = _mm_sub_epi8(tally, _mm_add_epi8(pair_1, pair_2));
    }
    // Adds up the tally's bytes in two halves of eight, one sum in each 64-bit half of the
    // register.
    const __m128i sums = _mm_sad_epu8(tally, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  // Counts the fewer than 64 bytes left over, or all of them without SSE2.
  return count + static_cast<std::uint64_t>(std::count(bytes + at, bytes + size, '\n'));
}

// Returns the offset of the line that `at` is on, within `bytes`; requires a line feed before
// `at` in `bytes`.
std::size_t lineStartBefore(const char* bytes, std::size_t at) {
  while (bytes[at - 1] != '\n') --at;
  return at;
}

}  // namespace

// Even with a block size of 1 the buffer has room for the three bytes of the byte-order mark,
// which must be seen together to be recognised. The padding lets the scan read past the last byte.
NumeralScanner::NumeralScanner(ByteSource& source, std::size_t block_size, ScanPath path)
    : source_(source),
      block_size_(block_size > 0 ? block_size : 1),
      path_(path),
      buffer_(new char[std::max(block_size_, kByteOrderMark.size()) + kBlockPadding]),
      found_(new FoundNumeral[maxNumeralsIn(std::max(block_size_, kByteOrderMark.size()))]) {}

bool NumeralScanner::refill() {
  // Must come before filled_ is reset, as it counts over the old block's bytes.
  countLinesOfBlock();
  filled_ = 0;
  readAtLeast(1);
  if (at_list_start_) {
    at_list_start_ = false;
    readAtLeast(kByteOrderMark.size());
    if (std::string_view(bytes(), filled_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      filled_ -= kByteOrderMark.size();
      std::memmove(bytes(), bytes() + kByteOrderMark.size(), filled_);
      // Dropping the mark may have emptied the block; without this read, a list whose first read
      // gave just the mark would seem to end here.
      readAtLeast(1);
    }
  }
  std::memset(bytes() + filled_, ' ', kBlockPadding);  // read by the scan, though not used
  scan_from_ = 0;
  found_count_ = 0;
  next_found_ = 0;
  return filled_ > 0;
}

void NumeralScanner::readAtLeast(std::size_t size) {
  const std::size_t capacity = std::max(size, block_size_);
  while (filled_ < size && !source_exhausted_) {
    // A read may give fewer bytes than asked for, so a block can be shorter than the block size.
    // Only a count of 0 means the end, and the source isn't read after that.
    const std::size_t count = source_.read(bytes() + filled_, capacity - filled_);
    source_exhausted_ = count == 0;
    filled_ += count;
  }
}

void NumeralScanner::countLinesOfBlock() {
  const std::uint64_t line_feeds = countLineFeeds(bytes(), filled_);
  lines_before_block_ += line_feeds;
  // Without a line feed the line runs on, so the columns add up; lineStartBefore() would also run
  // off the front of the buffer. After a block "10\n01" the column count is 2.
  if (line_feeds == 0) {
    column_at_block_start_ += filled_;
    return;
  }
  column_at_block_start_ = filled_ - lineStartBefore(bytes(), filled_);
}

NumeralExcerpt NumeralExcerpt::of(std::string_view numeral) {
  NumeralExcerpt excerpt;
  excerpt.length = numeral.size();
  if (numeral.size() <= 2 * kExcerptBytes) {
    excerpt.head = numeral;
  } else {
    excerpt.head = numeral.substr(0, kExcerptBytes);
    excerpt.tail = numeral.substr(numeral.size() - kExcerptBytes);
  }
  return excerpt;
}

TextPlace NumeralScanner::placeInBlock(std::size_t at) const {
  const char* block = buffer_.get();
  const std::uint64_t line_feeds = countLineFeeds(block, at);
  std::uint64_t column = column_at_block_start_ + at;
  if (line_feeds > 0) column = at - lineStartBefore(block, at);
  return {lines_before_block_ + line_feeds + 1, column + 1};
}

// Takes the bytes carried from earlier blocks off the column count. With blocks "1 01" and "10 ",
// the count is 4 and two of the four carried bytes are in this block, so the numeral starts at
// column 4 - 2 + 1 = 3.
TextPlace NumeralScanner::placeOfCarried() const {
  // The numeral began in an earlier block, on the line this block starts with.
  return {lines_before_block_ + 1,
          column_at_block_start_ - (carried_.size() - carried_in_block_) + 1};
}

NumeralScanner::OtherByteAt NumeralScanner::firstOtherByte(std::string_view text) const {
  if (long_.active) return long_.other;
  const auto other = std::find_if_not(text.begin(), text.end(), isBinaryDigit);
  const auto offset = static_cast<std::uint64_t>(other - text.begin());
  const TextPlace start = text.data() == carried_.data()
                              ? placeOfCarried()
                              : placeInBlock(static_cast<std::size_t>(text.data() - buffer_.get()));
  return {static_cast<unsigned char>(*other), {start.line, start.column + offset}};
}

NumeralExcerpt NumeralScanner::excerptOf(std::string_view text) const {
  if (!long_.active) return NumeralExcerpt::of(text);
  NumeralExcerpt excerpt{long_.head, long_.tail, long_.length};
  if (long_.length <= 2 * NumeralExcerpt::kExcerptBytes) {  // the head and tail overlap
    // Only the bytes past the head are taken from the tail: for length 3000 these are the last 952
    // of its 2048.
    excerpt.head.append(long_.tail, long_.tail.size() - (long_.length - long_.head.size()));
    excerpt.tail.clear();
  }
  return excerpt;
}

bool NumeralScanner::atEnd() {
  // Loops because a block of nothing but whitespace gives no numerals.
  while (next_found_ == found_count_) {
    if (scan_from_ == filled_ && !refill()) return true;
    found_base_ = scan_from_;
    found_count_ = findNumerals(path_, bytes() + found_base_, filled_ - found_base_, found_.get());
    next_found_ = 0;
    scan_from_ = filled_;
  }
  return false;
}

std::string_view NumeralScanner::stretchAhead() {
  if (long_.active) {
    if (!long_.finished) return {};
    // Clears the finished long numeral so that firstOtherByte() and excerptOf() go by the text
    // they are given again.
    long_.active = false;
  }
  if (next_found_ < found_count_) return {};
  if (scan_from_ == filled_ && !refill()) return {};
  return {bytes() + scan_from_, filled_ - scan_from_};
}

Numeral NumeralScanner::next() {
  if (long_.active && !long_.finished) return nextPiece();
  long_.active = false;
  if (atEnd()) return {};
  const FoundNumeral& found = found_[next_found_++];
  const std::size_t start = found_base_ + found.start;
  // A numeral that touches the block's end may go on in the next one, so its figures can't be used
  // yet unless the source is known to have ended.
  if (start + found.length == filled_ && !source_exhausted_) return nextAcrossBlocks(start);
  return {{bytes() + start, found.length},
          found.length,
          found.value,
          found.more_zeros,
          found.other_bytes,
          false};
}

Numeral NumeralScanner::nextAcrossBlocks(std::size_t start) {
  // Copied first, because the refill in continuationInNextBlock() overwrites the block.
  carried_.assign(bytes() + start, filled_ - start);
  carried_in_block_ = 0;
  for (std::size_t part; (part = continuationInNextBlock()) > 0;) {
    // With block size 4, "0101" followed by "01 " would make 6 bytes, so "0101" is returned as the
    // first piece and the 2 bytes wait in pending_piece_.
    if (carried_.size() + part > block_size_) {
      // Too long to hold: on in pieces, this block's part next.
      long_ = LongNumeral{true, false, 0, 0, placeOfCarried(), false, {0, {}}, {}, {}};
      pending_piece_ = part;
      return piece(carried_, true);
    }
    carried_in_block_ = part;
    carried_.append(bytes(), carried_in_block_);
    if (carried_in_block_ < filled_) break;
    carried_in_block_ = 0;  // the whole block is part of the numeral, and the next one may be
  }
  // The figures are worked out afresh, since those in found_ covered only the part in the first
  // block.
  const bool other_bytes =
      std::find_if_not(carried_.begin(), carried_.end(), isBinaryDigit) != carried_.end();
  return {carried_, carried_.size(), naDziesietny(carried_), czyWiecej(carried_), other_bytes,
          false};
}

std::size_t NumeralScanner::continuationInNextBlock() {
  if (!refill()) return 0;
  scan_from_ = leadingText(path_, bytes(), filled_);
  return scan_from_;
}

Numeral NumeralScanner::nextPiece() {
  // When the piece before ended the block, the numeral goes on only if the next block starts it.
  if (pending_piece_ == 0) pending_piece_ = continuationInNextBlock();
  // The piece before was given as continuing, but the numeral ended with its block. An empty last
  // piece closes it, still carrying the full length, so it can't be taken for the end of the list.
  if (pending_piece_ == 0) return piece({}, false);
  const std::size_t size = pending_piece_;
  pending_piece_ = 0;
  const bool continues = size == filled_ && !source_exhausted_;
  return piece({bytes(), size}, continues);
}

Numeral NumeralScanner::piece(std::string_view piece, bool continues) {
  constexpr std::size_t kKept = NumeralExcerpt::kExcerptBytes;
  if (!long_.other_bytes) {
    const auto other = std::find_if_not(piece.begin(), piece.end(), isBinaryDigit);
    if (other != piece.end()) {
      // long_.length still counts only the earlier pieces here, so it must be raised after this.
      const auto offset = long_.length + static_cast<std::uint64_t>(other - piece.begin());
      long_.other = {static_cast<unsigned char>(*other),
                     {long_.start.line, long_.start.column + offset}};
      long_.other_bytes = true;
    }
  }
  long_.length += piece.size();
  long_.zeros += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '0'));
  long_.head.append(piece.substr(0, kKept - std::min(kKept, long_.head.size())));
  long_.tail.append(piece.substr(piece.size() - std::min(piece.size(), kKept)));
  if (long_.tail.size() > kKept) long_.tail.erase(0, long_.tail.size() - kKept);
  long_.finished = !continues;
  return {piece,
          long_.length,
          naDziesietny(long_.tail),
          long_.zeros > long_.length - long_.zeros,
          long_.other_bytes,
          continues};
}
