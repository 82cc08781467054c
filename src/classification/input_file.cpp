#include "classification/input_file.hpp"

#include <algorithm>
#include <cerrno>

InputFile::InputFile(const std::string& path, platform::FileSystem& files)
    : files_(files),
      name_(listName(path)),
      file_(path == kStandardInputPath ? platform::standardInput()
                                       : files.openForReading(platform::pathFromArgument(path))),
      owned_(path != kStandardInputPath) {
  if (file_ < 0) throw ListNotOpened(name_, errno);
}

InputFile::~InputFile() {
  if (owned_) files_.close(file_);  // nothing was written, so a failed close loses nothing
}

std::size_t InputFile::read(char* buffer, std::size_t capacity) {
  // A terminal gives more after a Ctrl-D; the first end is the list's, as cat takes it.
  if (ended_) return 0;
  const long count = files_.readSome(file_, buffer, capacity);
  if (count < 0) throw FileError(name_, platform::describeError(errno));
  ended_ = count == 0;
  at_ += static_cast<std::uint64_t>(count);
  furthest_ = std::max(furthest_, at_);
  return static_cast<std::size_t>(count);
}

bool InputFile::rewindTo(std::uint64_t offset) {
  if (!knownSize()) return false;  // a pipe or a terminal gives its bytes once
  if (!files_.seekTo(file_, offset)) throw FileError(name_, platform::describeError(errno));
  at_ = offset;
  ended_ = false;
  return true;
}
