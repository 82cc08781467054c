// The calls on files and folders that a run makes, and its handling of interruptions, as one
// interface: the system's own
// (systemFileSystem(), defined once per platform), and for tests a FileSystemWrapper that makes
// some of them fail. Every call that can fail reports it by its result and leaves the reason in
// errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace platform {

// A file descriptor, or -1 for none.
using Descriptor = int;

class Folder;  // platform.hpp

// What stands at a path.
struct FileStatus {
  bool exists = false;
  bool is_folder = false;
  bool is_regular = false;  // a plain file, not a folder, a symbolic link or a device
  // Permission bits, with the setuid, setgid and sticky bits; on Windows 0444 for a read-only
  // file, else 0666.
  unsigned mode = 0;
  unsigned owner = 0;  // on Windows always 0, as currentUser()
  unsigned group = 0;
  std::uint64_t size = 0;
  int error = 0;  // why the status couldn't be had (not that nothing is there), or 0
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path` for reading bytes exactly as stored; returns -1 on failure. On Windows it tries
  // again for about a second while the file is in use by another program, then fails with EBUSY.
  virtual Descriptor openForReading(const std::filesystem::path& path) = 0;

  // Creates the file `name` in `folder`, which must not exist yet, for writing bytes exactly as
  // given, readable and writable by its owner alone; returns -1 on failure (errno is EEXIST when
  // the name is taken). On Windows the file may be removed while it is open, and Explorer shows
  // it only once giveFinalModeAndOwner() has given it its final attributes.
  virtual Descriptor createNew(const Folder& folder, const std::filesystem::path& name) = 0;

  // Creates the file `name` in `folder`, which must not exist yet, for reading and writing bytes
  // exactly as given, readable by all (a run's record names no secret) and writable by its owner,
  // and holds it until it is closed: meanwhile holdUnlessHeld() fails on it in every process, and
  // the system stops holding it when this process ends, however it ends. Returns -1 on failure,
  // also when the file system can't hold files (then nothing is left behind). On Windows
  // Explorer doesn't show it.
  virtual Descriptor createHeld(const Folder& folder, const std::filesystem::path& name) = 0;

  // Reads up to `capacity` bytes (at most kMostAtOnce); returns how many, 0 at the end of the
  // file, -1 on failure.
  virtual long readSome(Descriptor file, char* buffer, std::size_t capacity) = 0;

  // Writes up to `size` bytes (at most kMostAtOnce); returns how many, or -1 on failure.
  virtual long writeSome(Descriptor file, const char* bytes, std::size_t size) = 0;

  // Makes `file`'s next read begin `offset` bytes from its start; returns false on failure.
  virtual bool seekTo(Descriptor file, std::uint64_t offset) = 0;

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

  // Removes the file `name` from `folder`; returns false on failure. On Windows it tries again
  // for about a second while the file is in use by another program, then fails with EBUSY; and a
  // read-only file is removed as any other.
  virtual bool removeFile(const Folder& folder, const std::filesystem::path& name) = 0;

  // Returns what stands at `name` in `folder` itself: a symbolic link is not followed. Nothing
  // there is no failure; a status that can't be had is told as nothing there, with its `error`.
  virtual FileStatus fileStatus(const Folder& folder, const std::filesystem::path& name) = 0;

  // Returns what the open file `file` is, as fileStatus() does.
  virtual FileStatus statusOf(Descriptor file) = 0;

  // Returns the names of the entries in `folder`, in no order; none when it can't be read.
  virtual std::vector<std::filesystem::path> fileNames(const Folder& folder) = 0;

  // Opens the file `name` in `folder` for reading without following a symbolic link and without
  // waiting (a named pipe opens at once); returns -1 on failure. On Windows it fails with EBUSY
  // while another holds the file (createHeld()).
  virtual Descriptor openWithoutFollowing(const Folder& folder,
                                          const std::filesystem::path& name) = 0;

  // Opens the file `name` in `folder` for reading as openWithoutFollowing() does, but shared with
  // every other reader and writer, on Windows too: a program that holds the file open doesn't
  // stop it, nor does it stop another. Returns -1 on failure.
  virtual Descriptor openSharedWithoutFollowing(const Folder& folder,
                                                const std::filesystem::path& name) = 0;

  // Holds `file`, open for reading, as createHeld() does, unless another holds it; returns false,
  // with errno EBUSY, when another holds it (or may: when the file system can't tell). On Windows
  // openWithoutFollowing() has held it already.
  virtual bool holdUnlessHeld(Descriptor file) = 0;

  // Gives `file`, a new result about to replace `old`, its final permissions: when `old` is a
  // regular file of this process's own user, its permission bits (never setuid, setgid or
  // sticky) and its group where the user belongs to it; otherwise, another user's file or none,
  // what a plain create gives (0666 less the umask, read when called). On Windows it is made
  // read-only when `old` was, and shown in Explorer. Returns false on failure.
  virtual bool giveFinalModeAndOwner(Descriptor file, const FileStatus& old) = 0;

  // Returns false, with errno set, when this process can't replace or remove the file `name` in
  // `folder`, whose status is `file`: EPERM when the folder's sticky bit keeps it from doing so
  // (POSIX), EBUSY when another program holds the file open and forbids that (Windows). Other
  // failures are left to the calls that replace it.
  virtual bool mayReplaceIn(const Folder& folder, const std::filesystem::path& name,
                            const FileStatus& file) = 0;

  // Asks the system to begin writing what `file` holds to its disk, without waiting for it, as
  // ext4 does by itself for a file renamed over another (a result now takes a name that its old
  // version has just left). Does nothing where the system has no such call; never fails.
  virtual void startWriting(Descriptor file) = 0;

  // On Windows hides the file `name` in `folder` from Explorer, or shows it again, keeping its
  // other attributes: an old result's backup is a scratch file too. Does nothing elsewhere; never
  // fails, as a file left hidden or shown is only seen or not.
  virtual void hideInExplorer(const Folder& folder, const std::filesystem::path& name,
                              bool hidden) = 0;

  // A folder's lock, held: a descriptor, or on Windows a handle.
  using LockHandle = std::intptr_t;

  // Takes the lock on `folder` that FolderLock (platform.hpp) describes, waiting for it, and
  // returns it; throws as FolderLock's constructor does.
  virtual LockHandle lockFolder(const Folder& folder,
                                const std::function<void(long holder)>& on_long_wait) = 0;

  // Lets go of a lock that lockFolder() returned.
  virtual void unlockFolder(LockHandle lock) = 0;

  // Makes every catchable signal that ends a process (on Windows: Ctrl-C, Ctrl-Break, a closed
  // console) call `clean_up` and then end the process as it would have, but for the signals that
  // were ignored when the process started (as nohup ignores SIGHUP); ignores SIGXFSZ, so that a
  // file-size limit fails a write instead. Call once.
  virtual void catchInterruptions(void (*clean_up)()) = 0;

  // Holds off those interruptions, until letInterruptionsIn(), for the calling thread, which must
  // be the only one (POSIX); on Windows the console's handler, on a thread of its own, waits.
  // Not nested.
  virtual void holdOffInterruptions() = 0;
  virtual void letInterruptionsIn() = 0;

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
  bool seekTo(Descriptor file, std::uint64_t offset) override {
    return target_.seekTo(file, offset);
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
  bool removeFile(const Folder& folder, const std::filesystem::path& name) override {
    return target_.removeFile(folder, name);
  }
  FileStatus fileStatus(const Folder& folder, const std::filesystem::path& name) override {
    return target_.fileStatus(folder, name);
  }
  FileStatus statusOf(Descriptor file) override { return target_.statusOf(file); }
  std::vector<std::filesystem::path> fileNames(const Folder& folder) override {
    return target_.fileNames(folder);
  }
  Descriptor openWithoutFollowing(const Folder& folder,
                                  const std::filesystem::path& name) override {
    return target_.openWithoutFollowing(folder, name);
  }
  Descriptor openSharedWithoutFollowing(const Folder& folder,
                                        const std::filesystem::path& name) override {
    return target_.openSharedWithoutFollowing(folder, name);
  }
  bool holdUnlessHeld(Descriptor file) override { return target_.holdUnlessHeld(file); }
  bool giveFinalModeAndOwner(Descriptor file, const FileStatus& old) override {
    return target_.giveFinalModeAndOwner(file, old);
  }
  bool mayReplaceIn(const Folder& folder, const std::filesystem::path& name,
                    const FileStatus& file) override {
    return target_.mayReplaceIn(folder, name, file);
  }
  void startWriting(Descriptor file) override { target_.startWriting(file); }
  void hideInExplorer(const Folder& folder, const std::filesystem::path& name,
                      bool hidden) override {
    target_.hideInExplorer(folder, name, hidden);
  }
  LockHandle lockFolder(const Folder& folder,
                        const std::function<void(long holder)>& on_long_wait) override {
    return target_.lockFolder(folder, on_long_wait);
  }
  void unlockFolder(LockHandle lock) override { target_.unlockFolder(lock); }
  void catchInterruptions(void (*clean_up)()) override { target_.catchInterruptions(clean_up); }
  void holdOffInterruptions() override { target_.holdOffInterruptions(); }
  void letInterruptionsIn() override { target_.letInterruptionsIn(); }

 private:
  FileSystem& target_;
};

}  // namespace platform
