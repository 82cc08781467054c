// The system's file calls, declared once for platform_posix.cpp and platform_windows.cpp, which
// each define them for their system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/file_system.hpp"

namespace platform {

// FileSystem's calls as this platform makes them; systemFileSystem() is the one object.
class SystemFileSystem final : public FileSystem {
 public:
  // Takes a path on its own, where the other calls that open by name take a folder and a name
  // within it.
  Descriptor openForReading(const std::filesystem::path& path) override;
  Descriptor createNew(const Folder& folder, const std::filesystem::path& name) override;
  Descriptor createHeld(const Folder& folder, const std::filesystem::path& name) override;
  // The count comes back as a long, which has 32 bits on Windows even where std::size_t has 64, so
  // a single call cannot report more than 2147483647 bytes there.
  long readSome(Descriptor file, char* buffer, std::size_t capacity) override;
  long writeSome(Descriptor file, const char* bytes, std::size_t size) override;
  bool seekTo(Descriptor file, std::uint64_t offset) override;
  bool truncateFile(Descriptor file, std::uint64_t size) override;
  bool syncFile(Descriptor file) override;
  bool close(Descriptor file) override;
  // One folder serves both names, so a rename from one Folder to another cannot be expressed here.
  bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to) override;
  bool syncFolder(const Folder& folder) override;
  bool removeFile(const Folder& folder, const std::filesystem::path& name) override;
  FileStatus fileStatus(const Folder& folder, const std::filesystem::path& name) override;
  // Asks about an open descriptor rather than a name, so no folder is needed.
  FileStatus statusOf(Descriptor file) override;
  std::vector<std::filesystem::path> fileNames(const Folder& folder) override;
  Descriptor openWithoutFollowing(const Folder& folder, const std::filesystem::path& name) override;
  Descriptor openSharedWithoutFollowing(const Folder& folder,
                                        const std::filesystem::path& name) override;
  bool holdUnlessHeld(Descriptor file) override;
  bool giveFinalModeAndOwner(Descriptor file, const FileStatus& old) override;
  bool mayReplaceIn(const Folder& folder, const std::filesystem::path& name,
                    const FileStatus& file) override;
  void startWriting(Descriptor file) override;
  void hideInExplorer(const Folder& folder, const std::filesystem::path& name,
                      bool hidden) override;
  // The returned handle is what unlockFolder() takes, so the caller has to keep it for as long as
  // it wants the lock. The callback is a std::function and may capture state.
  LockHandle lockFolder(const Folder& folder,
                        const std::function<void(long holder)>& on_long_wait) override;
  void unlockFolder(LockHandle lock) override;
  // A plain function pointer carries no context: a capturing lambda will not convert, and clean_up
  // has to reach whatever it needs through static or global state.
  void catchInterruptions(void (*clean_up)()) override;
  void holdOffInterruptions() override;
  void letInterruptionsIn() override;
};

}  // namespace platform
