#include "platform.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace platform {
namespace {

// Reads and writes are made in pieces that every platform's call accepts.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

std::size_t clampTransfer(std::size_t size) { return size < kMaxTransfer ? size : kMaxTransfer; }

}  // namespace

#ifdef _WIN32

Descriptor openForReading(const std::string& path) {
  return ::_open(path.c_str(), _O_RDONLY | _O_BINARY);
}

Descriptor standardInput() {
  ::_setmode(0, _O_BINARY);
  return 0;
}

Descriptor createNew(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

long readSome(Descriptor file, char* buffer, std::size_t capacity) {
  return ::_read(file, buffer, static_cast<unsigned>(clampTransfer(capacity)));
}

long writeSome(Descriptor file, const char* bytes, std::size_t size) {
  return ::_write(file, bytes, static_cast<unsigned>(clampTransfer(size)));
}

void startWriteback(Descriptor) {}

bool close(Descriptor file) { return ::_close(file) == 0; }

unsigned long processId() { return static_cast<unsigned long>(::_getpid()); }

#else

Descriptor openForReading(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

Descriptor standardInput() { return STDIN_FILENO; }

Descriptor createNew(const std::string& path) {
  constexpr mode_t kPlainCreate = 0666;  // narrowed by the umask, as for any new file
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPlainCreate);
}

long readSome(Descriptor file, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(file, buffer, clampTransfer(capacity));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

long writeSome(Descriptor file, const char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t count = ::write(file, bytes, clampTransfer(size));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

void startWriteback([[maybe_unused]] Descriptor file) {
#ifdef __linux__
  ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool close(Descriptor file) { return ::close(file) == 0; }

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

#endif

std::string describeError(int error) { return std::strerror(error); }

}  // namespace platform
