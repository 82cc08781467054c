/*
 * Gathers small writes in one buffer and hands it to the sink when the next piece does not fit or
 * finish() is called.
 */
#include "buffered_writer.hpp"

BufferedWriter::BufferedWriter(ByteSink& sink, std::size_t capacity)
    : sink_(sink), capacity_(capacity), buffer_(new char[capacity]) {}

void BufferedWriter::write(std::string_view bytes) {
  if (bytes.size() > capacity_ - used_) {
    finish();
    // finish() has just emptied the buffer, so passing a large piece straight on keeps the order.
    if (bytes.size() >= capacity_) return sink_.write(bytes);
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void BufferedWriter::writeLineAfterFlush(std::string_view line) {
  write(line);
  write(platform::kLineEnd);
}

void BufferedWriter::finish() {
  if (used_ == 0) return;
  const std::size_t size = used_;
  used_ = 0;  // nothing is passed on twice, even when the sink fails
  sink_.write({buffer_.get(), size});
}
