// The byte sources and sinks that the classification reads and writes through, a buffered writer
// over a sink, in-memory sources and sinks, and the error that file operations throw.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failure on a named file; what() reads "FILE: reason".
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& file, const std::string& reason)
      : std::runtime_error(file + ": " + reason) {}
};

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

// Collects small writes into large ones to a sink. Whatever flush() has not passed on is dropped
// when the writer goes away, so callers flush before they finish the sink.
class BufferedWriter {
 public:
  explicit BufferedWriter(ByteSink& sink, std::size_t capacity = std::size_t{1} << 20);

  // Appends `bytes`; throws FileError when the sink fails.
  void write(std::string_view bytes);

  // Appends `line` and the platform's line end.
  void writeLine(std::string_view line);

  // Passes everything appended so far on to the sink.
  void flush();

 private:
  ByteSink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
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
