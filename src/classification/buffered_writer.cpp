#include "classification/buffered_writer.hpp"

#include <cstring>

BufferedWriter::BufferedWriter(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity), buffer_(new char[capacity]) {}

void BufferedWriter::write(std::string_view bytes) {
  if (bytes.empty()) return;  // whose data may be null, which memcpy must not be given
  if (bytes.size() > capacity_ - used_) {
    finish();
    if (bytes.size() >= capacity_) {
      sink_.write(bytes);
      passed_on_ += bytes.size();
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void BufferedWriter::finish() {
  if (used_ == 0) return;
  const std::size_t size = used_;
  used_ = 0;  // nothing is passed on twice, even when the sink fails
  sink_.write({buffer_.get(), size});
  passed_on_ += size;
}

void BufferedWriter::truncate(std::uint64_t size) {
  if (size >= passed_on_) {
    used_ = static_cast<std::size_t>(size - passed_on_);
    return;
  }
  used_ = 0;
  sink_.truncate(size);
  passed_on_ = size;
}
