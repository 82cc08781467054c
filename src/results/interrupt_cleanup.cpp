#include "results/interrupt_cleanup.hpp"

#include <atomic>
#include <mutex>

namespace interrupt_cleanup {
namespace {

// The registered files, which the handler reads at any moment: each slot is empty or points to
// a registration that stays valid while it is there.
std::atomic<const TemporaryFile*> registered[TemporaryFile::kMaxFiles];

}  // namespace

void removeRegistered() {
  // Latest first: a run's record, registered before the files it lists, outlasts them.
  for (int slot = TemporaryFile::kMaxFiles - 1; slot >= 0; --slot) {
    if (const TemporaryFile* file = registered[slot].load()) {
      platform::removeFileOnInterrupt(file->folder_, file->name_);
    }
  }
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
