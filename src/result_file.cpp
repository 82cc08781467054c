/*
 * Fills a new temporary file beside the result and leaves the result itself alone; placeTogether()
 * later renames the one over the other. The constructor creates and registers the file, write()
 * and truncate() work on its descriptor, and close() comes last because it gives that descriptor
 * up. A step that fails after construction throws through fail() and leaves it to the destructor
 * to remove the temporary file.
 */
#include "result_file.hpp"

#include <cerrno>
#include <string>
#include <utility>

namespace {

// How many names the constructor tries before it gives up on finding an unused one.
constexpr int kTemporaryNameAttempts = 100;

}  // namespace

// For "out.txt", "tmp", process 4321 and attempt 0 this gives "out.txt.tmp-4321-0", in the same
// folder as `name`.
std::filesystem::path siblingName(const std::filesystem::path& name, std::string_view kind,
                                  int attempt) {
  std::string suffix = ".";
  suffix.append(kind).append("-").append(std::to_string(platform::processId()));
  suffix.append("-").append(std::to_string(attempt));
  std::filesystem::path sibling = name;
  sibling += suffix;
  return sibling;
}

ResultFile::ResultFile(const platform::Folder& folder, std::filesystem::path name)
    : folder_(folder), name_(std::move(name)) {
  // A signal that comes before the temporary file is registered waits until it is.
  const interrupt_cleanup::Deferral deferral;
  for (int attempt = 0; file_ < 0; ++attempt) {
    temporary_ = siblingName(name_, "tmp", attempt);
    file_ = platform::createNew(folder_, temporary_);
    // A taken name leads to the next attempt; any other error, or the hundredth taken name
    // (attempt 99), ends the search.
    if (file_ < 0 && (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts)) fail(errno);
  }
  // The registration keeps references to both, so temporary_ must not change from here on.
  registration_.emplace(folder_, temporary_);
}

ResultFile::~ResultFile() {
  if (file_ >= 0) platform::close(file_);
  if (!placed_) platform::removeFile(folder_, temporary_);  // never the result: nothing is lost
}

void ResultFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = platform::writeSome(file_, bytes.data(), bytes.size());
    if (written < 0) fail(errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ResultFile::truncate(std::uint64_t size) {
  if (!platform::truncateFile(file_, size)) fail(errno);
}

void ResultFile::close(bool sync) {
  if (!platform::giveFinalModeAndOwner(file_, platform::fileStatus(folder_, name_))) fail(errno);
  if (sync && !platform::syncFile(file_)) fail(errno);
  const bool closed = platform::close(file_);
  // Cleared before the check, so that the destructor doesn't close the descriptor a second time
  // when closing failed.
  file_ = -1;
  if (!closed) fail(errno);
}

void ResultFile::fail(int error) const {
  throw FileError(platform::pathText(path()), platform::describeError(error));
}
