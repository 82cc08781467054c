#include "results/interrupt_cleanup.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace interrupt_cleanup {
namespace {

// The registered files, which the handler reads at any moment: each slot is empty or points to
// a registration that stays valid while it is there.
std::atomic<const TemporaryFile*> registered[TemporaryFile::kMaxFiles];

// What the handler writes to standard error: the first `erasure_size` bytes of `erasure`, which
// are whole whenever the handler reads the size.
char erasure[kMostErasureBytes];
std::atomic<std::size_t> erasure_size{0};

}  // namespace

void removeRegistered() {
  // Latest first: a run's record, registered before the files it lists, outlasts them.
  for (int slot = TemporaryFile::kMaxFiles - 1; slot >= 0; --slot) {
    if (const TemporaryFile* file = registered[slot].load()) {
      platform::removeFileOnInterrupt(file->folder_, file->name_);
    }
  }
  platform::writeErrorsOnInterrupt(std::string_view(erasure, erasure_size.load()));
}

void eraseOnInterrupt(std::string_view text) {
  erasure_size.store(0);
  const std::size_t size = std::min(text.size(), kMostErasureBytes);
  std::copy_n(text.data(), size, erasure);
  erasure_size.store(size);
}

TemporaryFile::TemporaryFile(const platform::Folder& folder, const std::filesystem::path& name)
    : folder_(folder), name_(name) {
  static std::once_flag installed;
  std::call_once(installed, [&] { folder.files().catchInterruptions(removeRegistered); });
  for (int slot = 0; slot < kMaxFiles; ++slot) {
    const TemporaryFile* empty = nullptr;
    if (registered[slot].compare_exchange_strong(empty, this)) {
      slot_ = slot;
      return;
    }
  }
}

TemporaryFile::~TemporaryFile() {
  if (slot_ >= 0) registered[slot_].store(nullptr);
}

Deferral::Deferral(platform::FileSystem& files) : files_(files) { files_.holdOffInterruptions(); }

Deferral::~Deferral() { files_.letInterruptionsIn(); }

#ifdef _WIN32
void cleanUpAsOnInterrupt() {
  platform::FileSystem& files = platform::systemFileSystem();
  files.holdOffInterruptions();
  removeRegistered();
  files.letInterruptionsIn();
}
#endif

}  // namespace interrupt_cleanup
