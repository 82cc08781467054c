/*
 * Gives the program one set of file, folder, lock and process calls over two implementations,
 * Windows and POSIX, of which the preprocessor keeps one. The wrappers near the end first ask
 * injectedFault() and then call the native version; their failures come back as -1 or false with
 * errno set, while Folder and FolderLock throw FileError from their constructors. A name passed
 * along with a Folder is relative to it: POSIX resolves it against the open descriptor, Windows
 * joins it to the path. On POSIX a FolderLock borrows that descriptor, so the Folder must outlive
 * the lock.
 */
#include "platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "file_error.hpp"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// Reads and writes are made in pieces that every platform's call accepts.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// A transfer may thus be shorter than asked: a write of 3 GiB moves at most 1 GiB, and the caller
// has to go on from the count returned. The cap also keeps the count within the 32-bit long that
// Windows returns.
std::size_t clampTransfer(std::size_t size) { return size < kMaxTransfer ? size : kMaxTransfer; }

std::atomic<FaultInjector> fault_injector{nullptr};

// Returns true, with errno set, when a test wants this call to fail.
bool injectedFault(Call call) {
  const FaultInjector injector = fault_injector.load(std::memory_order_relaxed);
  if (injector == nullptr) return false;
  const int error = injector(call);
  if (error != 0) errno = error;
  return error != 0;
}

// The folder's own path, "." for the working folder.
std::filesystem::path shownPath(const std::filesystem::path& folder) {
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

#ifndef _WIN32
// What the platform's calls need of a Folder.
struct FolderAccess {
  // Hands out the number without its ownership: the Folder still closes it, so nobody else may,
  // and it is valid only while the Folder lives.
  static Descriptor descriptor(const Folder& folder) { return folder.descriptor_; }
};
#endif

void setFaultInjector(FaultInjector injector) { fault_injector.store(injector); }

#ifdef _WIN32

namespace {

// Sets errno for the Windows error of the last call; returns false for the caller to pass on.
bool failWithLastError() {
  // Has to come right after the failed call, before another Windows call replaces the error. The
  // constant false lets callers write `call != 0 || failWithLastError()`. Codes not listed become
  // EIO.
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
  }
  return false;
}

Descriptor nativeOpenForReading(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}

Descriptor nativeCreateNew(const Folder& folder, const std::filesystem::path& name) {
  // Shared for deletion, so that an interrupted run can remove the file while it is open.
  const HANDLE file =
      ::CreateFileW(folder.pathOf(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failWithLastError();
    return -1;
  }
  // On success the descriptor owns the handle, and closing the one closes the other. Only when the
  // conversion fails does the handle have to be closed here.
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) ::CloseHandle(file);
  return descriptor;
}

long nativeReadSome(Descriptor file, char* buffer, std::size_t capacity) {
  return ::_read(file, buffer, static_cast<unsigned>(capacity));
}

long nativeWriteSome(Descriptor file, const char* bytes, std::size_t size) {
  return ::_write(file, bytes, static_cast<unsigned>(size));
}

bool nativeTruncateFile(Descriptor file, std::uint64_t size) {
  const auto offset = static_cast<__int64>(size);
  return ::_chsize_s(file, offset) == 0 && ::_lseeki64(file, offset, SEEK_SET) == offset;
}

bool nativeSyncFile(Descriptor file) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file));
  return ::FlushFileBuffers(handle) != 0 || failWithLastError();
}

bool nativeClose(Descriptor file) { return ::_close(file) == 0; }

bool nativeRenameReplacing(const Folder& folder, const std::filesystem::path& from,
                           const std::filesystem::path& to) {
  return ::MoveFileExW(folder.pathOf(from).c_str(), folder.pathOf(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0 ||
         failWithLastError();
}

bool nativeHardLink(const Folder& folder, const std::filesystem::path& existing,
                    const std::filesystem::path& link) {
  // CreateHardLinkW takes the new name first and the existing file second, the reverse of
  // linkat().
  return ::CreateHardLinkW(folder.pathOf(link).c_str(), folder.pathOf(existing).c_str(), nullptr) !=
             0 ||
         failWithLastError();
}

bool nativeSyncFolder(const Folder&) { return true; }

}  // namespace

// Ignores what main() was given, which is in the ANSI code page, and parses the wide command line
// anew. The result is UTF-8, as pathFromArgument() expects, and leaves out the program's name at
// index 0.
std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    // The first call only measures. With a length of -1 it counts the terminating null, so "ab"
    // gives 3 and a string of 2 characters; the second call then writes its null over the string's
    // own terminator.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

std::filesystem::path pathFromArgument(std::string_view argument) {
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

std::string pathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Binary mode keeps the runtime from turning CRLF into LF and from taking a Ctrl-Z byte for the
// end of the input.
Descriptor standardInput() {
  ::_setmode(0, _O_BINARY);
  return 0;
}

Folder::Folder(std::filesystem::path path) : path_(std::move(path)) {
  // Not shared for deletion, so that the folder can't be renamed or moved while it is open.
  if (injectedFault(Call::kOpen)) throw FileError(shown(), describeError(errno));
  handle_ = ::CreateFileW(shownPath(path_).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    handle_ = nullptr;
    failWithLastError();
    throw FileError(shown(), describeError(errno));
  }
  BY_HANDLE_FILE_INFORMATION information{};
  // CreateFileW opens plain files just as well, so the attributes decide. The handle is closed by
  // hand before the throw, because the destructor doesn't run for an object whose constructor
  // throws.
  if (::GetFileInformationByHandle(handle_, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle_);
    throw FileError(shown(), describeError(ENOTDIR));
  }
}

Folder::~Folder() { ::CloseHandle(handle_); }

FileStatus fileStatus(const Folder& folder, const std::filesystem::path& name) {
  const DWORD attributes = ::GetFileAttributesW(folder.pathOf(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return {true, is_folder, !is_folder && !is_link, 0, 0, 0};
}

bool giveFinalModeAndOwner(Descriptor, const FileStatus&) { return true; }

bool mayReplaceIn(const Folder&, const FileStatus&) { return true; }

bool removeFile(const Folder& folder, const std::filesystem::path& name) {
  return ::DeleteFileW(folder.pathOf(name).c_str()) != 0 || failWithLastError();
}

void removeFileOnInterrupt(const Folder& folder, const std::filesystem::path& name) noexcept {
  ::DeleteFileW(folder.pathOf(name).c_str());
}

std::vector<std::filesystem::path> fileNames(const Folder& folder) {
  std::vector<std::filesystem::path> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(shownPath(folder.path()), error)) {
    names.push_back(entry.path().filename());
  }
  return names;
}

FolderLock::FolderLock(const Folder& folder, const std::function<void()>& on_long_wait) {
  // A mutex named after the folder's full path, in the lower case that Windows ignores.
  std::error_code error;
  std::wstring name =
      std::filesystem::absolute(shownPath(folder.path()), error).lexically_normal().wstring();
  ::CharLowerW(name.data());
  const auto hash = std::hash<std::wstring>{}(name);
  const std::wstring mutex_name = L"Local\\klasyfikator-" + std::to_wstring(hash);
  mutex_ = ::CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  const std::string shown = folder.shown();
  if (mutex_ == nullptr) {
    failWithLastError();
    throw FileError(shown, "can't be locked: " + describeError(errno));
  }
  // The two waits share one limit: the first lasts until the notice is due, the second only for
  // what is then left of kPatience.
  const auto notice_ms = static_cast<DWORD>(kNoticeAfter.count() * 1000);
  const auto rest_ms = static_cast<DWORD>((kPatience - kNoticeAfter).count() * 1000);
  DWORD waited = ::WaitForSingleObject(mutex_, notice_ms);
  if (waited == WAIT_TIMEOUT) {
    on_long_wait();
    waited = ::WaitForSingleObject(mutex_, rest_ms);
  }
  // WAIT_ABANDONED means that the owner ended without releasing the mutex. Ownership passes to
  // this thread all the same, so a run that crashed doesn't block the next one.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex_);
    mutex_ = nullptr;
    throw FileError(shown, "another run has held its lock for " +
                               std::to_string(kPatience.count()) + " seconds; gave up");
  }
}

// Windows lets only the thread that acquired a mutex release it, so the lock must be destroyed on
// the thread that made it.
FolderLock::~FolderLock() {
  if (mutex_ == nullptr) return;
  ::ReleaseMutex(mutex_);
  ::CloseHandle(mutex_);
}

std::string describeError(int error) {
  char text[256] = {};
  ::strerror_s(text, sizeof text, error);
  return text;
}

unsigned long processId() { return static_cast<unsigned long>(::_getpid()); }

bool processRuns(unsigned long id) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  // An id that no process has gives ERROR_INVALID_PARAMETER. Another failure, such as denied
  // access, says nothing of the kind, so the process is taken to be running.
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  // Opening it proves little, as an ended process can be opened while somebody still holds a
  // handle to it. Its handle is signalled once it ends, so a timeout after no wait means that it
  // runs.
  const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return runs;
}

#else

namespace {

// The message of either strerror_r: GNU's returns it, XSI's fills the buffer.
[[maybe_unused]] const char* errorText(const char* returned, const char*) { return returned; }
// The return type of the strerror_r at hand selects the overload at compile time; the other one
// stays unused, hence the attribute.
[[maybe_unused]] const char* errorText(int, const char* buffer) { return buffer; }

Descriptor nativeOpenForReading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

Descriptor nativeCreateNew(const Folder& folder, const std::filesystem::path& name) {
  constexpr mode_t kOwnerOnly = 0600;  // private until it takes a result's place
  // O_EXCL makes a name already taken fail with EEXIST, even if it is a symbolic link. Going
  // through the descriptor keeps to the same folder should its path be renamed meanwhile.
  return ::openat(FolderAccess::descriptor(folder), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
}

long nativeReadSome(Descriptor file, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(file, buffer, capacity);
    // EINTR means that a signal came before any byte was read, so the call can be repeated without
    // losing data. A count of 0, the end of the input, is passed on.
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

long nativeWriteSome(Descriptor file, const char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t count = ::write(file, bytes, size);
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

bool nativeTruncateFile(Descriptor file, std::uint64_t size) {
  const auto offset = static_cast<off_t>(size);
  // ftruncate() leaves the position alone. After cutting 100 bytes to 60, a write would still land
  // at 100 and leave zeros from 60 to 99, so the position is moved to the new end.
  return ::ftruncate(file, offset) == 0 && ::lseek(file, offset, SEEK_SET) == offset;
}

bool nativeSyncFile(Descriptor file) {
#ifdef __linux__
  return ::fdatasync(file) == 0;
#else
  return ::fsync(file) == 0;
#endif
}

// Not repeated on EINTR, unlike reads and writes: Linux has freed the number by then, and a second
// close could hit a file that another thread has just opened.
bool nativeClose(Descriptor file) { return ::close(file) == 0; }

bool nativeRenameReplacing(const Folder& folder, const std::filesystem::path& from,
                           const std::filesystem::path& to) {
  const Descriptor at = FolderAccess::descriptor(folder);
  return ::renameat(at, from.c_str(), at, to.c_str()) == 0;
}

bool nativeHardLink(const Folder& folder, const std::filesystem::path& existing,
                    const std::filesystem::path& link) {
  const Descriptor at = FolderAccess::descriptor(folder);
  return ::linkat(at, existing.c_str(), at, link.c_str(), 0) == 0;
}

bool nativeSyncFolder(const Folder& folder) {
  return ::fsync(FolderAccess::descriptor(folder)) == 0;
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path pathFromArgument(std::string_view argument) {
  return std::filesystem::path(std::string(argument));
}

std::string pathText(const std::filesystem::path& path) { return path.string(); }

Descriptor standardInput() { return STDIN_FILENO; }

Folder::Folder(std::filesystem::path path) : path_(std::move(path)) {
  descriptor_ = injectedFault(Call::kOpen)
                    ? -1
                    : ::open(shownPath(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ >= 0) return;
  // Saved at once, since is_directory() may change errno before the message is put together.
  const int error = errno;
  std::error_code ignored;
  // A folder that may be written but not read: its lock needs it open.
  const bool unreadable = error == EACCES && std::filesystem::is_directory(path_, ignored);
  throw FileError(shown(), (unreadable ? "can't be locked: " : "") + describeError(error));
}

Folder::~Folder() { ::close(descriptor_); }

FileStatus fileStatus(const Folder& folder, const std::filesystem::path& name) {
  struct stat status {};
  // A symbolic link is described itself, not what it points to, so it comes out as neither a
  // folder nor a regular file.
  if (::fstatat(FolderAccess::descriptor(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
      0) {
    return {};
  }
  return {true,
          S_ISDIR(status.st_mode),
          S_ISREG(status.st_mode),
          static_cast<unsigned>(status.st_mode & 07777),
          static_cast<unsigned>(status.st_uid),
          static_cast<unsigned>(status.st_gid)};
}

bool giveFinalModeAndOwner(Descriptor file, const FileStatus& old) {
  // With no regular file to take after, the file gets what a new one normally would instead of the
  // 0600 that nativeCreateNew() gave it: a umask of 022 makes it 0644.
  if (!old.exists || !old.is_regular) {
    static const mode_t umask_bits = [] {
      const mode_t bits = ::umask(0);  // the only way to read it; set back at once
      ::umask(bits);
      return bits;
    }();
    return ::fchmod(file, 0666 & ~umask_bits) == 0;
  }
  // As `sed -i` does: the owner where allowed, else the group where allowed, then the
  // permissions, which a change of owner may have narrowed.
  if (::fchown(file, old.owner, old.group) != 0) {
    if (errno != EPERM) return false;
    // An owner of -1 leaves the owner as it is. Not being allowed to set the group either is
    // accepted; other errors fail.
    if (::fchown(file, static_cast<uid_t>(-1), old.group) != 0 && errno != EPERM) return false;
  }
  // Only the read, write and execute bits are carried over, so an old mode of 04755 becomes 0755
  // without its set-user-ID bit.
  return ::fchmod(file, static_cast<mode_t>(old.mode & 0777)) == 0;
}

bool mayReplaceIn(const Folder& folder, const FileStatus& file) {
  struct stat status {};
  if (::fstat(FolderAccess::descriptor(folder), &status) != 0) return true;  // told later
  const uid_t self = ::geteuid();
  // In a folder with the sticky bit, such as /tmp, replacing a file takes its owner, the folder's
  // owner or root. The refusal is foreseen here and reported with the EPERM that a rename would
  // give.
  if ((status.st_mode & S_ISVTX) == 0 || self == 0 || self == status.st_uid || self == file.owner) {
    return true;
  }
  errno = EPERM;
  return false;
}

bool removeFile(const Folder& folder, const std::filesystem::path& name) {
  return ::unlinkat(FolderAccess::descriptor(folder), name.c_str(), 0) == 0;
}

// Makes a single call, one that POSIX allows in a signal handler, and allocates nothing. The
// result is dropped, as there is nobody to tell.
void removeFileOnInterrupt(const Folder& folder, const std::filesystem::path& name) noexcept {
  ::unlinkat(FolderAccess::descriptor(folder), name.c_str(), 0);
}

std::vector<std::filesystem::path> fileNames(const Folder& folder) {
  std::vector<std::filesystem::path> names;
  // A description of its own, so that reading it moves no offset the folder's descriptor has.
  const int listed =
      ::openat(FolderAccess::descriptor(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Once fdopendir() succeeds, the stream owns the descriptor and closedir() closes both. If it
  // fails, the descriptor is still ours to close.
  DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (entries == nullptr) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(entries);
  return names;
}

FolderLock::FolderLock(const Folder& folder, const std::function<void()>& on_long_wait)
    : folder_(FolderAccess::descriptor(folder)) {
  const std::string name = folder.shown();
  const auto start = std::chrono::steady_clock::now();
  bool noticed = false;
  // Tries without blocking and naps 20 ms between tries, since a blocking flock() could neither
  // give the notice nor stop at kPatience. A lock held elsewhere or a signal leads to another try;
  // other errors throw at once.
  while (::flock(folder_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const auto waited = std::chrono::steady_clock::now() - start;
    if ((error != EWOULDBLOCK && error != EINTR) || waited >= kPatience) {
      throw FileError(name, error != EWOULDBLOCK && error != EINTR
                                ? "can't be locked: " + describeError(error)
                                : "another run has held its lock for " +
                                      std::to_string(kPatience.count()) + " seconds; gave up");
    }
    if (!noticed && waited >= kNoticeAfter) {
      noticed = true;
      on_long_wait();
    }
    ::usleep(20000);
  }
}

// Needs the descriptor still open, so the lock has to be destroyed before its Folder. Should the
// process die first, the kernel drops the lock with the last descriptor.
FolderLock::~FolderLock() { ::flock(folder_, LOCK_UN); }

std::string describeError(int error) {
  char buffer[256] = {};
  return errorText(::strerror_r(error, buffer, sizeof buffer), buffer);
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

bool processRuns(unsigned long id) {
  // Signal 0 delivers nothing and only checks the target. EPERM means that the process exists but
  // belongs to another user, so only ESRCH counts as not running.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

#endif

// The calls that a test can make fail pass the injector here, on their way to the platform's own.

Descriptor openForReading(const std::filesystem::path& path) {
  return injectedFault(Call::kOpen) ? -1 : nativeOpenForReading(path);
}

Descriptor createNew(const Folder& folder, const std::filesystem::path& name) {
  return injectedFault(Call::kOpen) ? -1 : nativeCreateNew(folder, name);
}

long readSome(Descriptor file, char* buffer, std::size_t capacity) {
  return injectedFault(Call::kRead) ? -1 : nativeReadSome(file, buffer, clampTransfer(capacity));
}

long writeSome(Descriptor file, const char* bytes, std::size_t size) {
  return injectedFault(Call::kWrite) ? -1 : nativeWriteSome(file, bytes, clampTransfer(size));
}

bool truncateFile(Descriptor file, std::uint64_t size) {
  return !injectedFault(Call::kTruncate) && nativeTruncateFile(file, size);
}

bool syncFile(Descriptor file) { return !injectedFault(Call::kSync) && nativeSyncFile(file); }

bool close(Descriptor file) {
  // An injected failure still closes the file, or each such test would leak a descriptor. The
  // injected errno is put back because the real close may overwrite it.
  if (!injectedFault(Call::kClose)) return nativeClose(file);
  const int error = errno;
  nativeClose(file);  // the descriptor is gone either way
  errno = error;
  return false;
}

bool renameReplacing(const Folder& folder, const std::filesystem::path& from,
                     const std::filesystem::path& to) {
  return !injectedFault(Call::kRename) && nativeRenameReplacing(folder, from, to);
}

bool hardLink(const Folder& folder, const std::filesystem::path& existing,
              const std::filesystem::path& link) {
  return !injectedFault(Call::kLink) && nativeHardLink(folder, existing, link);
}

bool syncFolder(const Folder& folder) {
  return !injectedFault(Call::kSync) && nativeSyncFolder(folder);
}

std::string Folder::shown() const { return pathText(shownPath(path_)); }

}  // namespace platform
