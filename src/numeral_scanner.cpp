#include "numeral_scanner.hpp"

namespace {

bool isWhitespace(char c) {
  return c == ' ' ||
         static_cast<unsigned char>(c - '\t') <= static_cast<unsigned char>('\r' - '\t');
}

}  // namespace

NumeralScanner::NumeralScanner(ByteSource& source, std::size_t block_size)
    : source_(source), block_(block_size > 0 ? block_size : 1) {}

bool NumeralScanner::refill() {
  position_ = 0;
  filled_ = source_exhausted_ ? 0 : source_.read(block_.data(), block_.size());
  source_exhausted_ = filled_ == 0;
  return !source_exhausted_;
}

bool NumeralScanner::atEnd() {
  for (;;) {
    while (position_ < filled_ && isWhitespace(block_[position_])) ++position_;
    if (position_ < filled_) return false;
    if (!refill()) return true;
  }
}

std::string_view NumeralScanner::next() {
  if (atEnd()) return {};
  carried_.clear();
  for (;;) {
    const std::size_t start = position_;
    while (position_ < filled_ && !isWhitespace(block_[position_])) ++position_;
    const std::string_view piece(block_.data() + start, position_ - start);
    if (position_ < filled_) {
      if (carried_.empty()) return piece;
      carried_.append(piece);
      return carried_;
    }
    carried_.append(piece);
    if (!refill()) return carried_;
  }
}
