// Collecting the small writes of result lines into large writes to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/byte_streams.hpp"

// Collects small writes into writes of up to `capacity` bytes to a sink. Whatever finish() has
// not passed on is dropped when the writer goes away.
class BufferedWriter {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 19;

  // Requires `capacity` >= 1. The sink must outlive the writer.
  explicit BufferedWriter(ByteSink& sink, std::size_t capacity = kDefaultCapacity);
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Appends `bytes`. Throws FileError when the sink fails.
  void write(std::string_view bytes);

  // Returns where bytes can be written straight into the buffer, with room() bytes free from
  // there, after passing on what was appended first when fewer than `wanted` are free. Bytes
  // written there are appended by commit(). Valid until the next call of any other member.
  // Throws as finish() does.
  char* space(std::size_t wanted) {
    if (capacity_ - used_ < wanted) finish();
    return buffer_.get() + used_;
  }

  // Returns how many bytes are free from space() on.
  std::size_t room() const { return capacity_ - used_; }

  // Appends the bytes written from space() on up to `end`, at most room() of them.
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Passes everything appended so far on to the sink. Throws FileError when the sink fails.
  void finish();

  // Returns how many bytes have been appended in all.
  std::uint64_t written() const { return passed_on_ + used_; }

  // Drops every byte appended after the first `size`, which is at most written(). Throws
  // FileError when the sink fails.
  void truncate(std::uint64_t size);

 private:
  ByteSink& sink_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // not zero-filled: only the bytes appended are read
  std::size_t used_ = 0;
  std::uint64_t passed_on_ = 0;  // bytes given to the sink
};
