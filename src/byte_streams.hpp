// The byte sources and sinks that the classification reads and writes through, a buffered writer
// over a sink, and in-memory sources and sinks.
#pragma once

#include <cstddef>
#include <cstring>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "file_error.hpp"
#include "platform.hpp"

// Where bytes come from.
class ByteSource {
 public:
  // Reads up to `capacity` bytes into `buffer` and returns how many it read; 0 only at the end.
  // Throws FileError when reading fails.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;

 protected:
  ~ByteSource() = default;
};

// Where bytes go.
class ByteSink {
 public:
  // Writes all of `bytes` or throws FileError.
  virtual void write(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// Collects small writes into large ones to a sink. A full buffer goes to the sink on a thread of
// its own while the next one fills, so the sink must take writes from any one thread at a time.
// Whatever finish() has not passed on is dropped when the writer goes away.
class BufferedWriter {
 public:
  explicit BufferedWriter(ByteSink& sink, std::size_t capacity = std::size_t{1} << 20);
  ~BufferedWriter();
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Appends `bytes`. Throws FileError when the sink has failed, here or on an earlier write.
  void write(std::string_view bytes);

  // Appends `line` and the platform's line end; throws as write() does.
  void writeLine(std::string_view line) {
    const std::size_t size = line.size() + platform::kLineEnd.size();
    if (size > buffer_.size() - used_) return writeLineAfterFlush(line);
    std::memcpy(buffer_.data() + used_, line.data(), line.size());
    std::memcpy(buffer_.data() + used_ + line.size(), platform::kLineEnd.data(),
                platform::kLineEnd.size());
    used_ += size;
  }

  // Passes everything appended so far on to the sink and waits until the sink has it. Throws
  // FileError when the sink fails.
  void finish();

 private:
  void writeLineAfterFlush(std::string_view line);

  // Starts passing the buffer on to the sink, once the sink has taken the one before it.
  void flush();

  // Waits until the sink has taken what flush() gave it; throws FileError when it failed.
  void waitForSink();

  ByteSink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::vector<char> in_flight_;  // the buffer that the sink is taking
  std::future<void> sink_done_;
};

// A source that serves the bytes of a string.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : rest_(bytes) {}
  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  std::string_view rest_;
};

// A sink that keeps what it is given in a string.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};
