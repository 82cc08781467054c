// In-memory byte sources and sinks for tests, benchmarks and the fuzzer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/byte_streams.hpp"

// A source that serves the bytes of a string, which must outlive it.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    const std::size_t count = std::min(capacity, rest_.size());
    if (count == 0) return 0;
    std::memcpy(buffer, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view rest_;
};

// A sink that keeps what it is given in a string.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void truncate(std::uint64_t size) override { bytes_.resize(static_cast<std::size_t>(size)); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};
