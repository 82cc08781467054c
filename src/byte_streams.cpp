#include "byte_streams.hpp"

#include <algorithm>
#include <cstring>

#include "platform.hpp"

BufferedWriter::BufferedWriter(ByteSink& sink, std::size_t capacity)
    : sink_(sink), buffer_(capacity) {}

void BufferedWriter::write(std::string_view bytes) {
  if (bytes.size() > buffer_.size() - used_) {
    flush();
    if (bytes.size() >= buffer_.size()) {
      sink_.write(bytes);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void BufferedWriter::writeLine(std::string_view line) {
  write(line);
  write(platform::kLineEnd);
}

void BufferedWriter::flush() {
  if (used_ > 0) {
    sink_.write({buffer_.data(), used_});
    used_ = 0;
  }
}

std::size_t StringSource::read(char* buffer, std::size_t capacity) {
  const std::size_t count = std::min(capacity, rest_.size());
  if (count == 0) return 0;
  std::memcpy(buffer, rest_.data(), count);
  rest_.remove_prefix(count);
  return count;
}
