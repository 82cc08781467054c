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

// One numeral of a list, or a piece of one too long to hold, and the figures of it that a
// classification needs. The figures of a numeral given in pieces come with its last piece.
struct Numeral {
  std::string_view text;     // as read: the numeral, or this piece of it
  std::uint64_t length = 0;  // of the whole numeral (of the pieces so far); 0 past the end
  std::int32_t value = 0;    // naDziesietny() of the numeral
  bool more_zeros = false;   // czyWiecej() of the numeral
  bool other_bytes = false;  // the numeral holds a byte other than '0' and '1'
  bool continues = false;    // a piece, which the next call's numeral continues
};

// As much of a numeral as any display of it needs: its first and last kExcerptBytes bytes.
struct NumeralExcerpt {
  static constexpr std::size_t kExcerptBytes = 2048;

  std::string head;          // the first bytes, the whole numeral when it is short
  std::string tail;          // the last bytes not in `head`, at most kExcerptBytes of them
  std::uint64_t length = 0;  // of the whole numeral

  bool operator==(const NumeralExcerpt&) const = default;

  // Returns the excerpt of `numeral`.
  static NumeralExcerpt of(std::string_view numeral);
};

// A place in a list: its line and its column in bytes, both counted from 1. The byte-order mark
// takes no column.
struct TextPlace {
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  bool operator==(const TextPlace&) const = default;
};

class NumeralScanner {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 17;

  // Reads `source` in blocks of `block_size` bytes (at least 1) and scans them the way `path`
  // does, which must be one of scanPathsOfThisProcessor(). Memory stays within about ten times
  // the block size, whatever the length of the numerals.
  explicit NumeralScanner(ByteSource& source, std::size_t block_size = kDefaultBlockSize,
                          ScanPath path = fastestScanPath());

  // Returns the next numeral, or the next piece of one longer than the block, or one of length 0
  // at the end of the list. Its text stays valid until the next call of next() or atEnd().
  // Throws FileError when the source fails.
  Numeral next();

  // Returns true when no numeral is left; reads on only as far as the next numeral's first byte.
  bool atEnd();

  // Returns the rest of the block, a stretch of the list whose numerals can be classified in one
  // go, when no numeral of it has been found for next() and no numeral in pieces is under way;
  // otherwise, or at the end of the list, an empty one. The stretch begins after the numerals
  // given so far, its first byte may begin a numeral, its last numeral may go on in the next
  // block, and kBlockPadding bytes can be read after it. It stays valid until the next call
  // other than firstOtherByte(), excerptOf() or path().
  std::string_view stretchAhead();

  // Takes the first `size` bytes of the stretch last returned as given: next() and stretchAhead()
  // go on after them. Requires `size` to be at most its size, and to end it or fall on no
  // numeral but the start of one.
  void skip(std::size_t size) { scan_from_ += size; }

  // Returns the way this scanner scans.
  ScanPath path() const { return path_; }

  // The first byte of a numeral that is not '0' or '1', and where it stands.
  struct OtherByteAt {
    unsigned char byte;
    TextPlace place;
  };

  // Returns the first byte other than '0' and '1' in the numeral of `text`. Requires it to hold
  // one, and `text` to be the text of the numeral that next() returned last, not continued, with
  // no call of next(), atEnd() or stretchAhead() since; or of a numeral of the stretch last
  // returned, with no call since but skip().
  OtherByteAt firstOtherByte(std::string_view text) const;

  // Returns the excerpt of the numeral of `text`, under the same requirements but the other byte.
  NumeralExcerpt excerptOf(std::string_view text) const;

 private:
  // Returns the numeral that starts at `start` and runs past the end of the block, whole when it
  // is no longer than the block, or else its first piece.
  Numeral nextAcrossBlocks(std::size_t start);

  // Moves on to the next block; returns how many bytes at its start go on the numeral that ran to
  // the end of the block before, and takes them. Returns 0 when the list ends or the next block
  // starts with whitespace.
  std::size_t continuationInNextBlock();

  // Returns the next piece of a numeral given in pieces.
  Numeral nextPiece();

  // Returns `piece` as the next piece of the numeral given in pieces, after counting it in.
  Numeral piece(std::string_view piece, bool continues);

  // Returns the place of the byte at offset `at` of the block.
  TextPlace placeInBlock(std::size_t at) const;

  // Returns the place of the first byte of the numeral that is carried.
  TextPlace placeOfCarried() const;

  // Replaces the block with the source's next bytes; returns false at the end of the source,
  // which it then reads no more. Drops a byte-order mark at the start of the list.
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
  std::unique_ptr<char[]> buffer_;         // not zero-filled: only the bytes read are scanned
  std::unique_ptr<FoundNumeral[]> found_;  // numerals found for next(), from found_base_ on
  std::size_t filled_ = 0;
  std::size_t scan_from_ = 0;   // the first byte of the block that no numeral found has passed
  std::size_t found_base_ = 0;  // the offset of the bytes whose numerals are in found_
  std::size_t found_count_ = 0;
  std::size_t next_found_ = 0;
  bool source_exhausted_ = false;     // the source has said it has no more bytes
  bool at_list_start_ = true;         // nothing has been read yet
  std::string carried_;               // a numeral that runs across blocks
  std::size_t carried_in_block_ = 0;  // the bytes of it in this block, which begin the block
  std::size_t pending_piece_ = 0;     // the bytes of a numeral in pieces at the block's start

  // The figures of a numeral given in pieces, counted as they pass.
  struct LongNumeral {
    bool active = false;    // the numeral last returned is, or was, given in pieces
    bool finished = false;  // its last piece has been returned
    std::uint64_t length = 0;
    std::uint64_t zeros = 0;
    TextPlace start;  // of its first byte
    bool other_bytes = false;
    OtherByteAt other{0, {}};
    std::string head;  // its first bytes
    std::string tail;  // its last bytes
  } long_;
  std::uint64_t lines_before_block_ = 0;     // line ends in the blocks before this one
  std::uint64_t column_at_block_start_ = 0;  // bytes after the last line end before this block
};
