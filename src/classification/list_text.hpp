// A list's bytes as UTF-8 text: a list saved as UTF-16 with a byte-order mark (Notepad's
// "Unicode", Windows PowerShell 5.1's ">") is read as the text it holds; any other list passes as
// it is, and one that looks like UTF-16 without the mark is noticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_streams.hpp"

class ListText final : public ByteSource {
 public:
  // Reads `list`, which must outlive this object, from its start.
  explicit ListText(ByteSource& list) : list_(list) {}

  // Reads as ByteSource::read() does. In a UTF-16 list each code point becomes its UTF-8 bytes;
  // an unpaired surrogate, or an odd last byte, becomes U+FFFD. Throws what the list throws.
  std::size_t read(char* buffer, std::size_t capacity) override;

  // Goes back as ByteSource does, where the list passes as it is and can go back itself; a
  // UTF-16 list's text is not read again.
  bool rewindTo(std::uint64_t offset) override;

  // Returns whether the list, read from its start, has no byte-order mark but looks like UTF-16
  // all the same: a NUL in every other one of its first bytes (at least 4 of them, up to 64), and
  // in no other. False until the first read().
  bool looksLikeUtf16WithoutMark() const { return looks_like_utf16_; }

  // Returns whether the list, read from its start, is UTF-16 with a byte-order mark. False until
  // the first read().
  bool isUtf16() const {
    return encoding_ == Encoding::kUtf16LittleEndian || encoding_ == Encoding::kUtf16BigEndian;
  }

 private:
  enum class Encoding { kUnknown, kAsItIs, kUtf16LittleEndian, kUtf16BigEndian };

  void findEncoding();
  // Decodes more of the list into `text_`; returns false at its end.
  bool decodeMore();
  void appendCodePoint(std::uint32_t code_point);

  ByteSource& list_;
  Encoding encoding_ = Encoding::kUnknown;
  std::string text_;  // bytes ready to be read, from `given_` on
  std::size_t given_ = 0;
  std::string odd_byte_;    // a byte of a code unit whose other byte is still to come
  std::uint32_t high_ = 0;  // a high surrogate waiting for its low one, or 0
  bool looks_like_utf16_ = false;
};
