// Reading a list a stretch at a time: its bytes, read in blocks, handed out as stretches that
// hold whole numerals (the maximal runs of bytes other than whitespace) but perhaps the last,
// each with the place in the list where it starts. A UTF-8 byte-order mark at the very start of
// the list is not part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/byte_streams.hpp"
#include "scan/block_scan.hpp"

// A place in a list: its line and its column in bytes, both counted from 1. The byte-order mark
// takes no column.
struct TextPlace {
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  bool operator==(const TextPlace&) const = default;
};

// A stretch of a list, as a ListReader hands it out.
struct Stretch {
  std::string_view bytes;  // kBlockPadding (block_scan.hpp) readable bytes follow them
  TextPlace start;         // the place of bytes[0]
  bool ends_list = false;  // nothing follows: a numeral that runs to its end ends there
};

// Returns the place of bytes[offset] of `stretch`, counting its lines with `scan`; requires
// offset <= its size.
TextPlace placeWithin(const Stretch& stretch, std::size_t offset, const BlockScan& scan);

class ListReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 17;

  // Reads `source` in blocks of at most `block_size` bytes (at least 1), counting the lines
  // before each stretch with `scan`, which the list's classification then scans with too. Holds
  // at most two blocks, whatever the length of the numerals.
  explicit ListReader(ByteSource& source, std::size_t block_size = kDefaultBlockSize,
                      BlockScan scan = BlockScan());

  std::size_t blockSize() const { return block_size_; }
  const BlockScan& scan() const { return scan_; }

  // Returns the stretch of the list after the first `used` bytes of the stretch it returned last
  // (`used` is 0 on the first call): the bytes left of that one, then as many as one read of at
  // most a block adds, at least one unless the list has ended. Returns an empty stretch only at
  // the end of the list. Requires `used` to be at most the size of the last stretch, and the
  // bytes left of it to be at most blockSize(). The stretch stays valid until the next call.
  // Throws FileError when the source fails.
  Stretch next(std::size_t used);

  // Where bytes[at] of the stretch returned last stands in the source.
  std::uint64_t offsetOf(std::size_t at) const { return buffer_offset_ + at; }

  // Makes the next call of next(0) return the list from `offset` of the source on (as
  // offsetOf() gave it), its first byte at `place`, and returns true; returns false, changing
  // nothing, where the source can't give its bytes again. Throws FileError when going back
  // fails.
  bool rewindTo(std::uint64_t offset, TextPlace place);

 private:
  // Reads into the buffer, up to `capacity` bytes in all, until it holds `size` bytes or the
  // source ends, which it then reads no more.
  void readAtLeast(std::size_t size, std::size_t capacity);

  ByteSource& source_;
  BlockScan scan_;
  std::size_t block_size_;
  std::size_t first_read_size_;     // a block, but at least a byte-order mark
  std::unique_ptr<char[]> buffer_;  // two first reads and the padding; not zero-filled
  std::size_t filled_ = 0;
  std::uint64_t buffer_offset_ = 0;  // where the buffer's first byte stands in the source
  Stretch last_;                     // the stretch returned last, at the buffer's start
  bool source_ended_ = false;        // the source has said it has no more bytes
  bool at_list_start_ = true;        // nothing has been read yet
};
