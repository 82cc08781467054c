/*
 * Fills one buffer while a task writes the other to the sink, and serves a string as a source.
 * Each step that touches the sink or swaps the buffers first waits for the running task.
 */
#include "byte_streams.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

BufferedWriter::BufferedWriter(ByteSink& sink, std::size_t capacity)
    : sink_(sink), buffer_(capacity), in_flight_(capacity) {}

BufferedWriter::~BufferedWriter() {
  // Reached without finish() only when a run is abandoned for a failure that is reported.
  if (sink_done_.valid()) sink_done_.wait();
}

void BufferedWriter::write(std::string_view bytes) {
  if (bytes.size() > buffer_.size() - used_) {
    flush();
    if (bytes.size() >= buffer_.size()) {
      // flush() may only have started its write, so this one must wait to stay in order.
      waitForSink();
      sink_.write(bytes);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void BufferedWriter::writeLineAfterFlush(std::string_view line) {
  write(line);
  write(platform::kLineEnd);
}

void BufferedWriter::flush() {
  waitForSink();
  if (used_ == 0) return;
  std::swap(buffer_, in_flight_);
  // `size` is captured by value because `used_` is reset while the task runs.
  sink_done_ = std::async(std::launch::async, [this, size = used_] {
    sink_.write({in_flight_.data(), size});
  });
  used_ = 0;
}

void BufferedWriter::finish() {
  flush();
  waitForSink();
}

void BufferedWriter::waitForSink() {
  // get() rethrows the task's exception and leaves the future invalid, so a failure surfaces once.
  if (sink_done_.valid()) sink_done_.get();
}

std::size_t StringSource::read(char* buffer, std::size_t capacity) {
  const std::size_t count = std::min(capacity, rest_.size());
  if (count == 0) return 0;
  std::memcpy(buffer, rest_.data(), count);
  rest_.remove_prefix(count);
  return count;
}
