/*
 * Slides a window over the source: next() moves the unused bytes to the buffer's front, reads more
 * behind them and pads the end. The start place is carried from stretch to stretch, so line feeds
 * are counted only in the bytes just used. rewindTo() resets this state for a following next(0).
 */
#include "classification/list_reader.hpp"

#include <algorithm>
#include <cstring>

#include "scan/block_scan.hpp"

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Returns the offset of the line that `at` is on, within `bytes`; requires a line feed before
// `at` in `bytes`.
std::size_t lineStartBefore(const char* bytes, std::size_t at) {
  while (bytes[at - 1] != '\n') --at;
  return at;
}

}  // namespace

TextPlace placeWithin(const Stretch& stretch, std::size_t offset, const BlockScan& scan) {
  const char* bytes = stretch.bytes.data();
  const std::uint64_t line_feeds = scan.countLineFeeds(bytes, offset);
  if (line_feeds == 0) return {stretch.start.line, stretch.start.column + offset};
  // In "ab\ncd" with offset 5, the line starts at 3, so the column is 5 - 3 + 1 = 3.
  return {stretch.start.line + line_feeds, offset - lineStartBefore(bytes, offset) + 1};
}

ListReader::ListReader(ByteSource& source, std::size_t block_size, BlockScan scan)
    : source_(source),
      scan_(scan),
      block_size_(std::max<std::size_t>(block_size, 1)),
      first_read_size_(std::max(block_size_, kByteOrderMark.size())),
      buffer_(new char[2 * first_read_size_ + kBlockPadding]) {
  last_.bytes = {buffer_.get(), 0};
}

Stretch ListReader::next(std::size_t used) {
  // Counted first, as the move below overwrites the used bytes.
  const TextPlace start = placeWithin(last_, used, scan_);
  const std::size_t left = last_.bytes.size() - used;
  std::memmove(buffer_.get(), buffer_.get() + used, left);
  filled_ = left;
  buffer_offset_ += used;
  if (at_list_start_) {
    at_list_start_ = false;
    readAtLeast(kByteOrderMark.size(), first_read_size_);
    if (std::string_view(buffer_.get(), filled_).starts_with(kByteOrderMark)) {
      filled_ -= kByteOrderMark.size();
      buffer_offset_ += kByteOrderMark.size();
      std::memmove(buffer_.get(), buffer_.get() + kByteOrderMark.size(), filled_);
    }
  }
  // Also reads on when the first read gave only the mark, since an empty stretch must mean the
  // end.
  if (filled_ == left) readAtLeast(left + 1, left + block_size_);
  std::memset(buffer_.get() + filled_, ' ', kBlockPadding);  // read by the scan, though not used
  last_ = {{buffer_.get(), filled_}, start, source_ended_};
  return last_;
}

bool ListReader::rewindTo(std::uint64_t offset, TextPlace place) {
  if (!source_.rewindTo(offset)) return false;
  buffer_offset_ = offset;
  source_ended_ = false;
  // Empty, so that next(0) keeps no old bytes and starts at `place`.
  last_ = {{buffer_.get(), 0}, place, false};
  return true;
}

void ListReader::readAtLeast(std::size_t size, std::size_t capacity) {
  while (filled_ < size && !source_ended_) {
    // The room left must not be zero, or a read of nothing would pass for the end.
    const std::size_t count = source_.read(buffer_.get() + filled_, capacity - filled_);
    source_ended_ = count == 0;
    filled_ += count;
  }
}
