// Splits a list read from a byte source into its numerals: the maximal runs of characters other
// than whitespace (space, tab, line feed, vertical tab, form feed, carriage return).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "byte_streams.hpp"

class NumeralScanner {
 public:
  // Reads `source` in blocks of `block_size` bytes (at least 1). Memory stays within one block
  // and the longest numeral.
  explicit NumeralScanner(ByteSource& source, std::size_t block_size = std::size_t{1} << 20);

  // Returns the next numeral, or an empty view at the end of the list. The view stays valid until
  // the next call. Throws FileError when the source fails.
  std::string_view next();

  // Returns true when no numeral is left; reads on only as far as the next numeral's first byte.
  bool atEnd();

 private:
  // Replaces the block with the source's next bytes; returns false at the end of the source,
  // which it then reads no more.
  bool refill();

  ByteSource& source_;
  std::vector<char> block_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool source_exhausted_ = false;  // the source has said it has no more bytes
  std::string carried_;            // the start of a numeral that runs past the end of a block
};
