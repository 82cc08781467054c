// The platform's own calls behind platform.hpp, for platform.cpp, which passes those that a test
// can make fail through the fault injector on their way here. platform_posix.cpp and
// platform_windows.cpp each define them for their systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/platform.hpp"

namespace platform {

// Returns true, with errno set, when a test wants this call to fail.
bool injectedFault(Call call);

// Returns `folder`, or "." for the working folder (an empty path).
std::filesystem::path shownPath(const std::filesystem::path& folder);

// The calls of platform.hpp of the same names, without a fault injector.
namespace native {

Descriptor openForReading(const std::filesystem::path& path);
Descriptor createNew(const Folder& folder, const std::filesystem::path& name);
Descriptor createHeld(const Folder& folder, const std::filesystem::path& name);
long readSome(Descriptor file, char* buffer, std::size_t capacity);
long writeSome(Descriptor file, const char* bytes, std::size_t size);
bool truncateFile(Descriptor file, std::uint64_t size);
bool syncFile(Descriptor file);
bool close(Descriptor file);
bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                     const std::filesystem::path& to);
bool syncFolder(const Folder& folder);

}  // namespace native
}  // namespace platform
