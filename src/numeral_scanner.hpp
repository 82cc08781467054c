// Splits a list read from a byte source into its numerals, the maximal runs of characters other
// than whitespace (space, tab, line feed, vertical tab, form feed, carriage return), and gives
// each its value, zero test and whether it holds other bytes than binary digits, found a block
// at a time. A UTF-8 byte-order mark at the very start of the list is not part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "block_scan.hpp"
#include "byte_streams.hpp"

// One numeral of a list and the figures of it that a classification needs.
struct Numeral {
  std::string_view text;     // as read; empty only past the end of the list
  std::int32_t value = 0;    // naDziesietny(text)
  bool more_zeros = false;   // czyWiecej(text)
  bool other_bytes = false;  // the text holds a byte other than '0' and '1'
  bool padded = false;       // kBlockPadding bytes can be read from the start of the text
};

// A place in a list: its line and its column in bytes, both counted from 1. The byte-order mark
// takes no column.
struct TextPlace {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

class NumeralScanner {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 17;

  // Reads `source` in blocks of `block_size` bytes (at least 1) and scans them the way `path`
  // does, which must be one of scanPathsOfThisProcessor(). Memory stays within about nine times
  // the block size and the longest numeral.
  explicit NumeralScanner(ByteSource& source, std::size_t block_size = kDefaultBlockSize,
                          ScanPath path = fastestScanPath());

  // Returns the next numeral, or one with empty text at the end of the list. Its text stays
  // valid until the next call of next() or atEnd(). Throws FileError when the source fails.
  Numeral next();

  // Returns true when no numeral is left; reads on only as far as the next numeral's first byte.
  bool atEnd();

  // Returns the place of the first byte other than '0' and '1' in `numeral`. Requires that
  // `numeral` is what next() returned last, with other_bytes set, and that atEnd() has not been
  // called since.
  TextPlace placeOfFirstOtherByte(const Numeral& numeral) const;

 private:
  // Returns the numeral that starts at `start` and runs past the end of the block.
  Numeral nextAcrossBlocks(std::size_t start);

  // Replaces the block with the source's next bytes and finds their numerals; returns false at
  // the end of the source, which it then reads no more. Drops a byte-order mark at the start of
  // the list.
  bool refill();

  // Reads on until the block holds at least `size` bytes (at most 3 beyond the block size) or
  // the source ends.
  void readAtLeast(std::size_t size);

  // Counts the lines of the block that refill() is about to drop.
  void countLinesOfBlock();

  char* bytes() { return buffer_.get(); }

  ByteSource& source_;
  std::size_t block_size_;
  ScanPath path_;
  std::unique_ptr<char[]> buffer_;  // not zero-filled: only the bytes read are scanned
  std::unique_ptr<FoundNumeral[]> found_;
  std::size_t filled_ = 0;
  std::size_t found_count_ = 0;
  std::size_t next_found_ = 0;
  bool source_exhausted_ = false;            // the source has said it has no more bytes
  bool at_list_start_ = true;                // nothing has been read yet
  std::string carried_;                      // a numeral that runs across blocks
  std::size_t carried_in_block_ = 0;         // the bytes of it in this block, which begin the block
  std::uint64_t lines_before_block_ = 0;     // line ends in the blocks before this one
  std::uint64_t column_at_block_start_ = 0;  // bytes after the last line end before this block
};
