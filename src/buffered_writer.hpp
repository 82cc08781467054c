// Collecting the small writes of result lines into large writes to a sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte_streams.hpp"
#include "platform.hpp"

// Collects small writes into writes of up to `capacity` bytes to a sink. Whatever finish() has
// not passed on is dropped when the writer goes away.
class BufferedWriter {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 17;

  // Requires `capacity` >= 1. The sink must outlive the writer.
  explicit BufferedWriter(ByteSink& sink, std::size_t capacity = kDefaultCapacity);
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Appends `bytes`. Throws FileError when the sink fails.
  void write(std::string_view bytes);

  // Appends `line` and the platform's line end; throws as write() does.
  void writeLine(std::string_view line) {
    const std::size_t size = line.size() + platform::kLineEnd.size();
    if (size > capacity_ - used_) return writeLineAfterFlush(line);
    std::memcpy(buffer_.get() + used_, line.data(), line.size());
    std::memcpy(buffer_.get() + used_ + line.size(), platform::kLineEnd.data(),
                platform::kLineEnd.size());
    used_ += size;
  }

  // The length of a quick copy: see writeLineWhen().
  static constexpr std::size_t kQuickCopy = 48;

  // Appends `line` and the platform's line end when `keep`. When `line` is shorter than
  // kQuickCopy and `readable` says that kQuickCopy bytes can be read from its start, it copies
  // them whether kept or not and then counts them or not: no branch on `keep`, which is random
  // on real lists. Throws as write() does.
  void writeLineWhen(bool keep, std::string_view line, bool readable) {
    const std::size_t size = line.size() + platform::kLineEnd.size();
    if (readable && line.size() < kQuickCopy && capacity_ - used_ >= kQuickCopy + size) {
      char* at = buffer_.get() + used_;
      copyQuickly(at, line.data());
      std::memcpy(at + line.size(), platform::kLineEnd.data(), platform::kLineEnd.size());
      used_ += size * static_cast<std::size_t>(keep);
    } else if (keep) {
      writeLine(line);
    }
  }

  // Passes everything appended so far on to the sink. Throws FileError when the sink fails.
  void finish();

  // Returns how many bytes have been appended in all.
  std::uint64_t written() const { return passed_on_ + used_; }

  // Drops every byte appended after the first `size`, which is at most written(). Throws
  // FileError when the sink fails.
  void truncate(std::uint64_t size);

 private:
  // Copies kQuickCopy bytes in 16-byte moves, where a plain memcpy of them may become a
  // slow string instruction.
  static void copyQuickly(char* to, const char* from) {
#if defined(__SSE2__)
    for (std::size_t at = 0; at < kQuickCopy; at += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
#else
    std::memcpy(to, from, kQuickCopy);
#endif
  }

  void writeLineAfterFlush(std::string_view line);

  ByteSink& sink_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // not zero-filled: only the bytes appended are read
  std::size_t used_ = 0;
  std::uint64_t passed_on_ = 0;  // bytes given to the sink
};
