// Leaving nothing behind when a run is interrupted: on any catchable signal that ends a process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
// SIGXCPU; on Windows: Ctrl-C, Ctrl-Break or closing the console) the temporary files registered
// here are removed, the latest first, and a progress line is taken off the terminal, then the
// process ends as that signal would have ended it.
// SIGXFSZ is ignored, so that a file-size limit fails a write instead.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/platform.hpp"

namespace interrupt_cleanup {

// Registers a file to be removed should the process be interrupted, from construction until
// destruction. The first registration has its folder's calls catch the interruptions
// (FileSystem::catchInterruptions()). At most
// kMaxFiles files are registered at once; any more go unprotected.
class TemporaryFile {
 public:
  static constexpr int kMaxFiles = 16;

  // Registers the file `name` in `folder`; requires that both outlive this object unchanged.
  TemporaryFile(const platform::Folder& folder, const std::filesystem::path& name);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

 private:
  friend void removeRegistered();
  const platform::Folder& folder_;
  const std::filesystem::path& name_;
  int slot_ = -1;
};

// The most bytes eraseOnInterrupt() keeps.
inline constexpr std::size_t kMostErasureBytes = 1024;

// Sets what an interruption writes to standard error once it has removed the registered files:
// what takes a progress line off the terminal; empty, nothing. Keeps the first
// kMostErasureBytes bytes of `text`.
void eraseOnInterrupt(std::string_view text);

// Holds off interruption from construction until destruction, so that a step that must not be
// cut in two (creating and registering a temporary file, putting all results in place or the
// old ones back) ends first; a signal that arrives meanwhile takes effect at destruction. Not
// nested; as `files` holds them off (FileSystem::holdOffInterruptions()).
class Deferral {
 public:
  explicit Deferral(platform::FileSystem& files);
  ~Deferral();
  Deferral(const Deferral&) = delete;
  Deferral& operator=(const Deferral&) = delete;

 private:
  platform::FileSystem& files_;
};

#ifdef _WIN32
// Removes the registered files as Ctrl-C does, once no Deferral is held, but without ending the
// process: the console handler's own steps, for tests, which may call it from any thread.
void cleanUpAsOnInterrupt();
#endif

}  // namespace interrupt_cleanup
