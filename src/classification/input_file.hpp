// The list file that a run reads: a named file, or standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classification/list_name.hpp"
#include "platform/byte_streams.hpp"
#include "platform/platform.hpp"

// A list that can't be opened; what() reads "LIST: reason".
class ListNotOpened : public FileError {
 public:
  ListNotOpened(std::string_view list, int error)
      : FileError(list, platform::describeError(error)), error_(error) {}

  // The error number of the failure.
  int error() const { return error_; }

 private:
  int error_;
};

class InputFile final : public ByteSource {
 public:
  // Opens `path` for reading with `files`, or standard input when `path` is "-". Throws
  // ListNotOpened when the file can't be opened. Requires that `files` outlives this object.
  explicit InputFile(const std::string& path,
                     platform::FileSystem& files = platform::systemFileSystem());
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The name to show in messages: listName() of the path.
  const std::string& name() const { return name_; }

  // Reads as ByteSource does; once the file has ended, never asks it again.
  std::size_t read(char* buffer, std::size_t capacity) override;

  // Goes back as ByteSource does, where the list is a regular file.
  bool rewindTo(std::uint64_t offset) override;

  // How far into the list read() has given bytes: the end of the furthest read, however often
  // a part was read again.
  std::uint64_t bytesRead() const { return furthest_; }

  // The list's size in bytes, when it is a regular file (not a pipe or a terminal).
  std::optional<std::uint64_t> knownSize() const { return platform::regularFileSize(file_); }

 private:
  platform::FileSystem& files_;
  std::string name_;
  platform::Descriptor file_;
  bool owned_;
  bool ended_ = false;
  std::uint64_t at_ = 0;  // where the next read begins
  std::uint64_t furthest_ = 0;
};
