// A result file in a folder under check: opened for reading alone, never through a symbolic
// link and never waited on, so that what another user planted there can't make a check read
// elsewhere or hang.
#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/byte_streams.hpp"
#include "platform/platform.hpp"

class FoundFile final : public ByteSource {
 public:
  enum class State { kOpen, kMissing, kNotPlainFile, kNotOpened };

  // Opens `name` in `folder`, which must outlive this object.
  FoundFile(const platform::Folder& folder, const std::filesystem::path& name);
  ~FoundFile();
  FoundFile(const FoundFile&) = delete;
  FoundFile& operator=(const FoundFile&) = delete;

  State state() const { return state_; }

  // The error number of a failure to open or to read, or 0.
  int error() const { return error_; }

  // Reads as ByteSource does; requires state() kOpen. Throws FileError when reading fails.
  std::size_t read(char* buffer, std::size_t capacity) override;

 private:
  const platform::Folder& folder_;
  std::filesystem::path name_;
  platform::Descriptor file_ = -1;
  State state_ = State::kNotOpened;
  int error_ = 0;
};
