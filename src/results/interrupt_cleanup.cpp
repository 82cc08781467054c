#include "results/interrupt_cleanup.hpp"

#include <atomic>
#include <csignal>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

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

namespace {

#ifdef _WIN32

// Held by a Deferral, and by a console handler from the moment it begins to clean up: the
// handler runs on a thread of its own, so the two must exclude each other, or it could remove
// temporary files that the main thread is putting in place.
SRWLOCK placing = SRWLOCK_INIT;

BOOL WINAPI onConsoleEvent(DWORD) {
  // Waits while the results are being put in place, and keeps the lock: the process ends next.
  ::AcquireSRWLockExclusive(&placing);
  removeRegistered();
  return FALSE;  // the default handler then ends the process
}

void installHandlers() { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

#else

// Every signal that can be caught and whose default action ends the process.
constexpr int kSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU};

extern "C" void onSignal(int signal_number) {
  removeRegistered();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);  // delivered as the handler returns, while it is blocked
}

void installHandlers() {
  // A file-size limit makes a write fail with EFBIG ("File too large"), reported as any failed
  // write, rather than end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int signal_number : kSignals) {
    struct sigaction old_action {};
    ::sigaction(signal_number, nullptr, &old_action);
    if (old_action.sa_handler == SIG_IGN) continue;  // as nohup or a background job asked
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

sigset_t blocked_before;

#endif

}  // namespace

TemporaryFile::TemporaryFile(const platform::Folder& folder, const std::filesystem::path& name)
    : folder_(folder), name_(name) {
  static std::once_flag installed;
  std::call_once(installed, installHandlers);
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

#ifdef _WIN32

Deferral::Deferral() { ::AcquireSRWLockExclusive(&placing); }
Deferral::~Deferral() { ::ReleaseSRWLockExclusive(&placing); }

void cleanUpAsOnInterrupt() {
  ::AcquireSRWLockExclusive(&placing);
  removeRegistered();
  ::ReleaseSRWLockExclusive(&placing);
}

#else

Deferral::Deferral() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kSignals) sigaddset(&signals, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &signals, &blocked_before);
}

Deferral::~Deferral() { ::pthread_sigmask(SIG_SETMASK, &blocked_before, nullptr); }

#endif

}  // namespace interrupt_cleanup
