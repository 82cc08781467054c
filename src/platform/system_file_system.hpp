// The system's file calls, declared once for platform_posix.cpp and platform_windows.cpp, which
// each define them for their system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/file_system.hpp"

namespace platform {

// FileSystem's calls as this platform makes them; systemFileSystem() is the one object.
class SystemFileSystem final : public FileSystem {
 public:
  Descriptor openForReading(const std::filesystem::path& path) override;
  Descriptor createNew(const Folder& folder, const std::filesystem::path& name) override;
  Descriptor createHeld(const Folder& folder, const std::filesystem::path& name) override;
  long readSome(Descriptor file, char* buffer, std::size_t capacity) override;
  long writeSome(Descriptor file, const char* bytes, std::size_t size) override;
  bool truncateFile(Descriptor file, std::uint64_t size) override;
  bool syncFile(Descriptor file) override;
  bool close(Descriptor file) override;
  bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to) override;
  bool syncFolder(const Folder& folder) override;
};

}  // namespace platform
