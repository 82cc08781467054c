// Writing a result file whole or not at all: the bytes go to a new temporary file beside it,
// which replaces the result file only once all of it has been written and closed without error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "byte_streams.hpp"
#include "platform.hpp"

class ResultFile final : public ByteSink {
 public:
  // Creates the temporary file beside `path`. Throws FileError naming `path` when it can't.
  explicit ResultFile(std::filesystem::path path);
  // Removes the temporary file unless commit() has put it in place.
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Writes all of `bytes` to the temporary file; throws FileError naming the result file.
  // Requires that close() has not been called.
  void write(std::string_view bytes) override;

  // Closes the temporary file; throws FileError when closing fails.
  void close();

  // Puts the temporary file in place of the result file; throws FileError when that fails, and
  // then the result file is as it was. Requires close().
  void commit();

 private:
  [[noreturn]] void fail(int error) const;

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  platform::Descriptor file_ = -1;
  bool committed_ = false;
};
