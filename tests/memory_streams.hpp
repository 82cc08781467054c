// In-memory byte sources and sinks for tests, benchmarks and the fuzzer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/byte_streams.hpp"

// A source that serves the bytes of a string, which must outlive it: as a file, which can give
// them again, when `rewindable`, else as a pipe.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes, bool rewindable = false)
      : bytes_(bytes), rewindable_(rewindable) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t count = std::min(capacity, bytes_.size() - given_);
    if (count == 0) return 0;
    std::memcpy(buffer, bytes_.data() + given_, count);
    given_ += count;
    return count;
  }
  bool rewindTo(std::uint64_t offset) override {
    if (!rewindable_) return false;
    given_ = std::min(static_cast<std::size_t>(offset), bytes_.size());
    return true;
  }

 private:
  std::string_view bytes_;
  bool rewindable_;
  std::size_t given_ = 0;
};

// A sink that keeps what it is given in a string, and counts what it was given in all.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    bytes_.append(bytes);
    given_ += bytes.size();
  }
  void truncate(std::uint64_t size) override { bytes_.resize(static_cast<std::size_t>(size)); }
  const std::string& bytes() const { return bytes_; }
  // Every byte written, those cut off again too.
  std::uint64_t bytesGiven() const { return given_; }

 private:
  std::string bytes_;
  std::uint64_t given_ = 0;
};
