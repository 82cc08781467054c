/*
 * Sends a result's bytes to a temporary file through the folder's file system, and throws its
 * errors under the result's name. The descriptor opened by the constructor serves write() and
 * truncate() until close() gives it up. The destructor closes a descriptor still open and removes
 * the temporary file unless markPlaced() was called.
 */
#include "results/result_file.hpp"

#include <cerrno>
#include <string>
#include <utility>

ResultFile::ResultFile(const platform::Folder& folder, std::filesystem::path name,
                       std::filesystem::path temporary)
    : folder_(folder), name_(std::move(name)), temporary_(std::move(temporary)) {
  // A signal that comes before the temporary file is registered waits until it is.
  const interrupt_cleanup::Deferral deferral(folder_.files());
  file_ = folder_.files().createNew(folder_, temporary_);
  if (file_ < 0) fail(errno);
  registration_.emplace(folder_, temporary_);
}

ResultFile::~ResultFile() {
  if (file_ >= 0) folder_.files().close(file_);
  if (!placed_)
    folder_.files().removeFile(folder_, temporary_);  // never the result: nothing is lost
}

void ResultFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = folder_.files().writeSome(file_, bytes.data(), bytes.size());
    if (written < 0) fail(errno);
    // A call may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ResultFile::truncate(std::uint64_t size) {
  if (!folder_.files().truncateFile(file_, size)) fail(errno);
}

void ResultFile::close(bool sync) {
  if (!folder_.files().giveFinalModeAndOwner(file_, folder_.files().fileStatus(folder_, name_)))
    fail(errno);
  if (sync && !folder_.files().syncFile(file_)) fail(errno);
  if (!sync) folder_.files().startWriting(file_);
  const bool closed = folder_.files().close(file_);
  // Cleared before the check, so that the destructor doesn't close it again when fail() throws.
  file_ = -1;
  if (!closed) fail(errno);
}

void ResultFile::fail(int error) const {
  throw FileError(platform::pathText(path()), platform::describeError(error));
}
