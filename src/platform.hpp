// The operating-system calls that the program makes on files, so that what differs between
// POSIX systems and Windows stays in this one unit. Paths are in the system's own encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text line end of the platform, written after each line of a result file.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// A file descriptor, or -1 for none. Failing calls leave the reason in errno.
using Descriptor = int;

// Opens `path` for reading bytes exactly as stored; returns -1 on failure.
Descriptor openForReading(const std::string& path);

// Returns the descriptor of standard input, switched to reading bytes exactly as stored.
Descriptor standardInput();

// Creates `path`, which must not exist yet, for writing bytes exactly as given, with the
// permissions that a plain create gives a new file; returns -1 on failure (errno is EEXIST when
// the path already exists).
Descriptor createNew(const std::string& path);

// Reads up to `capacity` bytes; returns how many, 0 at the end of the file, -1 on failure.
long readSome(Descriptor file, char* buffer, std::size_t capacity);

// Writes up to `size` bytes; returns how many, or -1 on failure.
long writeSome(Descriptor file, const char* bytes, std::size_t size);

// Asks the system to start writing what `file` holds out to its disk now rather than later, so
// that replacing another file with it later finds little left to do. Does nothing where the
// system has no such request; a failure changes nothing, as the data is written out anyway.
void startWriteback(Descriptor file);

// Closes `file`; returns false on failure.
bool close(Descriptor file);

// Returns the system's description of the error number `error`.
std::string describeError(int error);

// Returns a number that tells this process from the others running now.
unsigned long processId();

}  // namespace platform
