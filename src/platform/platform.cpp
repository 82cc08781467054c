/*
 * Puts an optional fault injector in front of the file calls in native. Each wrapper asks
 * injectedFault() first; a nonzero error number from the injector goes into errno, and the wrapper
 * reports failure without making the native call, except that close() still makes it. With no
 * injector set, calls go straight on, with reads and writes capped in size.
 */
#include "platform/platform.hpp"

#include <atomic>
#include <cerrno>

#include "platform/platform_native.hpp"

namespace platform {
namespace {

// Reads and writes are made in pieces that every platform's call accepts.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// A request for 3 GiB is passed on as 1 GiB, so callers must go by the returned count and loop for
// the rest.
std::size_t clampTransfer(std::size_t size) { return size < kMaxTransfer ? size : kMaxTransfer; }

std::atomic<FaultInjector> fault_injector{nullptr};

}  // namespace

bool injectedFault(Call call) {
  // Loaded once, so the pointer tested is the one called even if setFaultInjector() runs in
  // between; relaxed order publishes no other data the injector may use.
  const FaultInjector injector = fault_injector.load(std::memory_order_relaxed);
  if (injector == nullptr) return false;
  const int error = injector(call);
  if (error != 0) errno = error;
  return error != 0;
}

std::filesystem::path shownPath(const std::filesystem::path& folder) {
  return folder.empty() ? std::filesystem::path(".") : folder;
}

void setFaultInjector(FaultInjector injector) { fault_injector.store(injector); }

// The calls that a test can make fail pass the injector here, on their way to the platform's own.

Descriptor openForReading(const std::filesystem::path& path) {
  return injectedFault(Call::kOpen) ? -1 : native::openForReading(path);
}

Descriptor createNew(const Folder& folder, const std::filesystem::path& name) {
  return injectedFault(Call::kOpen) ? -1 : native::createNew(folder, name);
}

Descriptor createHeld(const Folder& folder, const std::filesystem::path& name) {
  return injectedFault(Call::kOpen) ? -1 : native::createHeld(folder, name);
}

long readSome(Descriptor file, char* buffer, std::size_t capacity) {
  return injectedFault(Call::kRead) ? -1 : native::readSome(file, buffer, clampTransfer(capacity));
}

long writeSome(Descriptor file, const char* bytes, std::size_t size) {
  return injectedFault(Call::kWrite) ? -1 : native::writeSome(file, bytes, clampTransfer(size));
}

bool truncateFile(Descriptor file, std::uint64_t size) {
  return !injectedFault(Call::kTruncate) && native::truncateFile(file, size);
}

bool syncFile(Descriptor file) { return !injectedFault(Call::kSync) && native::syncFile(file); }

bool close(Descriptor file) {
  if (!injectedFault(Call::kClose)) return native::close(file);
  // The native close below may change errno, and the caller must see the injected error.
  const int error = errno;
  native::close(file);  // the descriptor is gone either way
  errno = error;
  return false;
}

bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                     const std::filesystem::path& to) {
  return !injectedFault(Call::kRename) && native::renameReplacing(folder, from, to);
}

bool syncFolder(const Folder& folder) {
  // Shares Call::kSync with syncFile(), so the injector's argument doesn't tell the two apart.
  return !injectedFault(Call::kSync) && native::syncFolder(folder);
}

std::string Folder::shown() const { return pathText(shownPath(path_)); }

}  // namespace platform
