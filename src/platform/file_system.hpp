// The file calls of a run that can fail, as one interface: the system's own (systemFileSystem(),
// defined once per platform), and for tests a FileSystemWrapper that makes some of them fail.
// Every call that can fail reports it by its result and leaves the reason in errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

// A file descriptor, or -1 for none.
using Descriptor = int;

class Folder;  // platform.hpp

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path` for reading bytes exactly as stored; returns -1 on failure. On Windows it tries
  // again for about a second while the file is in use by another program, then fails with EBUSY.
  virtual Descriptor openForReading(const std::filesystem::path& path) = 0;

  // Creates the file `name` in `folder`, which must not exist yet, for writing bytes exactly as
  // given, readable and writable by its owner alone; returns -1 on failure (errno is EEXIST when
  // the name is taken). On Windows the file may be removed while it is open.
  virtual Descriptor createNew(const Folder& folder, const std::filesystem::path& name) = 0;

  // Creates the file `name` in `folder`, which must not exist yet, for reading and writing bytes
  // exactly as given, readable by all (a run's record names no secret) and writable by its owner,
  // and holds it until it is closed: meanwhile holdUnlessHeld() fails on it in every process, and
  // the system stops holding it when this process ends, however it ends. Returns -1 on failure,
  // also when the file system can't hold files (then nothing is left behind).
  virtual Descriptor createHeld(const Folder& folder, const std::filesystem::path& name) = 0;

  // Reads up to `capacity` bytes (at most kMostAtOnce); returns how many, 0 at the end of the
  // file, -1 on failure.
  virtual long readSome(Descriptor file, char* buffer, std::size_t capacity) = 0;

  // Writes up to `size` bytes (at most kMostAtOnce); returns how many, or -1 on failure.
  virtual long writeSome(Descriptor file, const char* bytes, std::size_t size) = 0;

  // Cuts `file` to its first `size` bytes and goes on writing after them; returns false on
  // failure.
  virtual bool truncateFile(Descriptor file, std::uint64_t size) = 0;

  // Waits until what `file` holds has reached its disk; returns false on failure.
  virtual bool syncFile(Descriptor file) = 0;

  // Closes `file`, which is gone afterwards even when this fails; returns false on failure.
  virtual bool close(Descriptor file) = 0;

  // Renames `from` to `to`, both in `folder`, replacing the file `to` at once; returns false on
  // failure. On Windows it tries again for about a second while a file is in use, and a
  // read-only file is replaced as any other.
  virtual bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                               const std::filesystem::path& to) = 0;

  // Waits until the names in `folder` have reached its disk; returns false on failure. Does
  // nothing where folders can't be synced.
  virtual bool syncFolder(const Folder& folder) = 0;

  // The most bytes a read or a write takes at once: what every platform's call accepts.
  static constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
};

// Returns the system's file calls, the same object for the whole run.
FileSystem& systemFileSystem();

// A FileSystem that passes every call on to another: a test derives from it to change the calls
// it is about and leave the rest as they are.
class FileSystemWrapper : public FileSystem {
 public:
  // Requires that `target` outlives this object.
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  Descriptor openForReading(const std::filesystem::path& path) override {
    return target_.openForReading(path);
  }
  Descriptor createNew(const Folder& folder, const std::filesystem::path& name) override {
    return target_.createNew(folder, name);
  }
  Descriptor createHeld(const Folder& folder, const std::filesystem::path& name) override {
    return target_.createHeld(folder, name);
  }
  long readSome(Descriptor file, char* buffer, std::size_t capacity) override {
    return target_.readSome(file, buffer, capacity);
  }
  long writeSome(Descriptor file, const char* bytes, std::size_t size) override {
    return target_.writeSome(file, bytes, size);
  }
  bool truncateFile(Descriptor file, std::uint64_t size) override {
    return target_.truncateFile(file, size);
  }
  bool syncFile(Descriptor file) override { return target_.syncFile(file); }
  bool close(Descriptor file) override { return target_.close(file); }
  bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to) override {
    return target_.renameReplacing(folder, from, to);
  }
  bool syncFolder(const Folder& folder) override { return target_.syncFolder(folder); }

 private:
  FileSystem& target_;
};

}  // namespace platform
