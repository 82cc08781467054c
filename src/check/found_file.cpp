/*
 * Opens a named file only when its status shows a regular one, then checks the opened descriptor
 * again; the state this leaves decides whether read() may be called, and the destructor closes the
 * descriptor even where the second check refused it.
 */
#include "check/found_file.hpp"

#include <cerrno>

FoundFile::FoundFile(const platform::Folder& folder, const std::filesystem::path& name)
    : folder_(folder), name_(name) {
  platform::FileSystem& files = folder.files();
  const platform::FileStatus status = files.fileStatus(folder, name);
  if (!status.exists) {
    state_ = status.error == 0 ? State::kMissing : State::kNotOpened;
    error_ = status.error;
    return;
  }
  if (!status.is_regular) {
    state_ = State::kNotPlainFile;
    return;
  }
  file_ = files.openSharedWithoutFollowing(folder, name);
  if (file_ < 0) {
    // state_ still holds its initial kNotOpened, so only the error number is set.
    error_ = errno;
    return;
  }
  // What was opened, should the name have been given to another file meanwhile.
  state_ = files.statusOf(file_).is_regular ? State::kOpen : State::kNotPlainFile;
}

FoundFile::~FoundFile() {
  if (file_ >= 0) folder_.files().close(file_);
}

std::size_t FoundFile::read(char* buffer, std::size_t capacity) {
  const long count = folder_.files().readSome(file_, buffer, capacity);
  if (count >= 0) return static_cast<std::size_t>(count);
  error_ = errno;
  throw FileError(platform::pathText(folder_.pathOf(name_)), platform::describeError(error_));
}
