#include "classification/list_reader.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/block_scan.hpp"

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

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

// Returns the offset of the line that `at` is on, within `bytes`; requires a line feed before
// `at` in `bytes`.
std::size_t lineStartBefore(const char* bytes, std::size_t at) {
  while (bytes[at - 1] != '\n') --at;
  return at;
}

}  // namespace

TextPlace placeWithin(const Stretch& stretch, std::size_t offset) {
  const char* bytes = stretch.bytes.data();
  const std::uint64_t line_feeds = countLineFeeds(bytes, offset);
  if (line_feeds == 0) return {stretch.start.line, stretch.start.column + offset};
  return {stretch.start.line + line_feeds, offset - lineStartBefore(bytes, offset) + 1};
}

ListReader::ListReader(ByteSource& source, std::size_t block_size)
    : source_(source),
      block_size_(std::max<std::size_t>(block_size, 1)),
      first_read_size_(std::max(block_size_, kByteOrderMark.size())),
      buffer_(new char[2 * first_read_size_ + kBlockPadding]) {
  last_.bytes = {buffer_.get(), 0};
}

Stretch ListReader::next(std::size_t used) {
  const TextPlace start = placeWithin(last_, used);
  const std::size_t left = last_.bytes.size() - used;
  std::memmove(buffer_.get(), buffer_.get() + used, left);
  filled_ = left;
  if (at_list_start_) {
    at_list_start_ = false;
    readAtLeast(kByteOrderMark.size(), first_read_size_);
    if (std::string_view(buffer_.get(), filled_).starts_with(kByteOrderMark)) {
      filled_ -= kByteOrderMark.size();
      std::memmove(buffer_.get(), buffer_.get() + kByteOrderMark.size(), filled_);
    }
  }
  if (filled_ == left) readAtLeast(left + 1, left + block_size_);
  std::memset(buffer_.get() + filled_, ' ', kBlockPadding);  // read by the scan, though not used
  last_ = {{buffer_.get(), filled_}, start, source_ended_};
  return last_;
}

void ListReader::readAtLeast(std::size_t size, std::size_t capacity) {
  while (filled_ < size && !source_ended_) {
    const std::size_t count = source_.read(buffer_.get() + filled_, capacity - filled_);
    source_ended_ = count == 0;
    filled_ += count;
  }
}
