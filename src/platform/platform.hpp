// The operating-system calls that the program makes, so that what differs between POSIX systems
// and Windows stays in this one unit; those on files and folders, which a test may want to fail,
// are FileSystem's (file_system.hpp). Paths are opened by their native names: bytes on POSIX
// systems, UTF-16 on Windows. Every call that can fail reports it by its result and leaves the
// reason in errno.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.hpp"
#include "platform/file_system.hpp"
#include "text/translation.hpp"

namespace platform {

// The text line end of the platform, written after each line of a result file.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

// Returns the program's arguments after its name: as given on POSIX systems, in UTF-8 on Windows.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Returns the path that a command-line argument names (UTF-8 on Windows).
std::filesystem::path pathFromArgument(std::string_view argument);

// Returns `path` as a message shows it: as given on POSIX systems, in UTF-8 on Windows.
std::string pathText(const std::filesystem::path& path);

// Opens the null device on each of standard input, output and error that the program was
// started with closed, as GNU tools do, so that no file the program opens takes their place;
// output and error read-only, so that writing to them fails (EBADF) as on a closed stream. Call
// first thing; does nothing on Windows.
void keepStandardStreamsOpen();

// Returns the descriptor of standard input, switched to reading bytes exactly as stored; -1 with
// errno EBADF when the program was started with it closed.
Descriptor standardInput();

// An open folder, in which the program makes, renames and removes files by their names: it
// stays the same folder even when it is renamed or moved meanwhile (on Windows it can't be
// renamed while open). Valid from construction until destruction.
class Folder {
 public:
  // Opens the folder at `path`, the working folder when `path` is empty, as the output folder,
  // whose files are then made, written and renamed by `files`. Throws FileError naming it,
  // "can't open the output folder: REASON", when it is missing, not a folder, or can't be
  // opened. Requires that `files` outlives this object.
  explicit Folder(std::filesystem::path path, FileSystem& files = systemFileSystem());
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder as it was given, and as messages show it ("." for the working folder).
  const std::filesystem::path& path() const { return path_; }
  std::string shown() const { return pathText(openedPath()); }

  // Returns the path of the file `name` in the folder as it was named when opened, for messages.
  std::filesystem::path pathOf(const std::filesystem::path& name) const { return path_ / name; }

  // The folder to open: its path, or "." for the working folder.
  std::filesystem::path openedPath() const {
    return path_.empty() ? std::filesystem::path(".") : path_;
  }

  // The calls that make, write and rename the files in this folder.
  FileSystem& files() const { return files_; }

 private:
  friend struct FolderAccess;
  std::filesystem::path path_;
  FileSystem& files_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  Descriptor descriptor_ = -1;
#endif
};

// Returns the size of `file` when it is a regular file (not a pipe, a terminal or a device).
std::optional<std::uint64_t> regularFileSize(Descriptor file);

// Returns whether standard error goes to a terminal (on Windows, a console).
bool standardErrorIsTerminal();

// The user this process acts for (its effective user id); 0 on Windows.
unsigned currentUser();

// Returns the login name of the user `user`, or nothing when the system doesn't know it.
std::optional<std::string> userName(unsigned user);

// Removes the file `name` from `folder` as FileSystem::removeFile() does, with the system's own
// calls: safe in a signal handler on POSIX systems.
void removeFileOnInterrupt(const Folder& folder, const std::filesystem::path& name) noexcept;

// Writes `bytes` to standard error with the system's own calls, as removeFileOnInterrupt() may
// be called; failures are ignored.
void writeErrorsOnInterrupt(std::string_view bytes) noexcept;

// An exclusive lock on a folder among the processes that ask for it, held from construction,
// which waits for it, until destruction. Advisory: other programs are not stopped. On POSIX
// systems it is a write lock on the empty file kLockFileName in the folder, which stays there:
// writable by those who may write in the folder, so that a user who may only read it can't hold
// a writer up. On Windows it is a mutex of the user's session named after the folder.
class FolderLock {
 public:
  // How long a lock is waited for before the waiter gives up.
  static constexpr std::chrono::seconds kPatience{60};
  // How long a waiter waits before it calls `on_long_wait`, once.
  static constexpr std::chrono::seconds kNoticeAfter{1};
  static constexpr std::string_view kLockFileName = ".klasyfikator.lock";

  // Takes the lock on `folder`, waiting for it; `on_long_wait` is given the process id of the
  // holder, or 0 where the system can't tell. Throws FolderNotWritable naming the lock file when
  // the folder refuses it, FileError naming the folder or the lock file when the lock can't be
  // had at all (the system has no locks, the lock file is not a plain file) or is held by another
  // for kPatience. Requires that `folder` outlives this object.
  FolderLock(const Folder& folder, const std::function<void(long holder)>& on_long_wait)
      : files_(folder.files()), lock_(files_.lockFolder(folder, on_long_wait)) {}
  ~FolderLock() { files_.unlockFolder(lock_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  FileSystem& files_;
  FileSystem::LockHandle lock_;
};

// Returns the folder that holds the program's own file, or an empty path when the system can't
// tell.
std::filesystem::path programFolder();

// Makes the program's messages and the system's reasons come in the user's language: the locale
// taken from the environment (but for numbers, which stay as C writes them), and the catalogue
// of messages found (on Linux, in share/locale above the program's folder, or in locale beside
// it as in the build; on Windows, built into the program and chosen by languageToUse()).
void speakTheUsersLanguage();

// Returns whether the user's terminal shows UTF-8 text: the locale's character set is UTF-8
// (after speakTheUsersLanguage()), or, on Windows, always (writeConsolesInUnicode() gives the
// console UTF-16, and a redirected stream gets UTF-8).
bool terminalTakesUtf8();

// Makes std::cout and std::cerr, where they go to a console, write through WriteConsoleW, so that
// the console shows their UTF-8 text whatever its code page; redirected, they write UTF-8 bytes
// as before. Does nothing on POSIX systems, whose terminals take UTF-8 as it is.
void writeConsolesInUnicode();

// What the program can tell of the console it runs in.
struct ConsoleFacts {
  unsigned processes = 0;  // attached to the console, this one among them; 0: none
  bool input_is_console = false;
  bool errors_go_to_console = false;
  bool started_by_explorer = false;  // the program that started this one is Windows' Explorer
};

// Returns what the program can tell of the console it runs in; nothing on POSIX systems.
ConsoleFacts consoleFacts();

// Returns the system's description of the error number `error`; safe from any thread. On Windows
// EBUSY stands for a file in use by another program, and says so.
std::string describeError(int error);

// A folder that can't be opened as the output folder; what() reads "FOLDER: can't open the
// output folder: REASON".
class FolderNotOpened : public FileError {
 public:
  FolderNotOpened(std::string_view folder, int error)
      : FileError(folder, _("can't open the output folder: ") + describeError(error)),
        error_(error) {}

  // The error number of the failure.
  int error() const { return error_; }

 private:
  int error_;
};

}  // namespace platform
