// The byte sources and sinks that the classification reads and writes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_error.hpp"

// Where bytes come from.
class ByteSource {
 public:
  // Reads up to `capacity` bytes into `buffer` and returns how many it read; 0 only at the end.
  // Throws FileError when reading fails.
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;

  // Makes the next read() give the bytes from `offset` on, counted from the first byte read()
  // gave, and returns true; returns false, changing nothing, where the source can't give its
  // bytes again (a pipe, a terminal), as by default. Throws FileError when going back fails.
  virtual bool rewindTo(std::uint64_t /*offset*/) { return false; }

 protected:
  ~ByteSource() = default;
};

// Where bytes go.
class ByteSink {
 public:
  // Writes all of `bytes` or throws FileError.
  virtual void write(std::string_view bytes) = 0;

  // Drops every byte written after the first `size` (no more than were written); later writes
  // follow those kept. Throws FileError when it can't.
  virtual void truncate(std::uint64_t size) = 0;

 protected:
  ~ByteSink() = default;
};
