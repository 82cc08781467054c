#include "result_file.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

// How many names the constructor tries before it gives up on finding an unused one.
constexpr int kTemporaryNameAttempts = 100;

std::filesystem::path temporaryName(const std::filesystem::path& path, int attempt) {
  auto name = path.filename().string() + ".tmp-" + std::to_string(platform::processId()) + "-" +
              std::to_string(attempt);
  return path.parent_path() / name;
}

}  // namespace

ResultFile::ResultFile(std::filesystem::path path) : path_(std::move(path)) {
  for (int attempt = 0; file_ < 0; ++attempt) {
    temporary_ = temporaryName(path_, attempt);
    file_ = platform::createNew(temporary_.string());
    if (file_ < 0 && (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts)) fail(errno);
  }
}

ResultFile::~ResultFile() {
  if (file_ >= 0) platform::close(file_);
  if (!committed_) {
    std::error_code ignored;  // the temporary file was never the result: nothing is lost
    std::filesystem::remove(temporary_, ignored);
  }
}

void ResultFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = platform::writeSome(file_, bytes.data(), bytes.size());
    if (written < 0) fail(errno);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  platform::startWriteback(file_);
}

void ResultFile::close() {
  const bool closed = platform::close(file_);
  file_ = -1;
  if (!closed) fail(errno);
}

void ResultFile::commit() {
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) throw FileError(path_.string(), error.message());
  committed_ = true;
}

void ResultFile::fail(int error) const {
  throw FileError(path_.string(), platform::describeError(error));
}
