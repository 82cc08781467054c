// The platform calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <libintl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_error.hpp"
#include "platform/platform.hpp"
#include "platform/system_file_system.hpp"
#include "text/translation.hpp"

namespace platform {

// What the platform's calls need of a Folder.
struct FolderAccess {
  static Descriptor descriptor(const Folder& folder) { return folder.descriptor_; }
};

FileSystem& systemFileSystem() {
  static SystemFileSystem files;
  return files;
}

namespace {

// Opens `name` in the folder `folder` with `flags`, leaving the file's time of last access as it
// was where the system lets this process (the file's owner, or root): reading a list or checking
// results changes nothing of them.
Descriptor openKeepingAccessTime(int folder, const char* name, int flags) {
#ifdef O_NOATIME
  const Descriptor file = ::openat(folder, name, flags | O_NOATIME);
  if (file >= 0 || errno != EPERM) return file;
#endif
  return ::openat(folder, name, flags);
}

}  // namespace

Descriptor SystemFileSystem::openForReading(const std::filesystem::path& path) {
  return openKeepingAccessTime(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC);
}

Descriptor SystemFileSystem::createNew(const Folder& folder, const std::filesystem::path& name) {
  constexpr mode_t kOwnerOnly = 0600;  // private until it takes a result's place
  return ::openat(FolderAccess::descriptor(folder), name.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
}

long SystemFileSystem::readSome(Descriptor file, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(file, buffer, std::min(capacity, kMostAtOnce));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

long SystemFileSystem::writeSome(Descriptor file, const char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t count = ::write(file, bytes, std::min(size, kMostAtOnce));
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

bool SystemFileSystem::seekTo(Descriptor file, std::uint64_t offset) {
  const auto at = static_cast<off_t>(offset);
  return ::lseek(file, at, SEEK_SET) == at;
}

bool SystemFileSystem::truncateFile(Descriptor file, std::uint64_t size) {
  const auto offset = static_cast<off_t>(size);
  return ::ftruncate(file, offset) == 0 && ::lseek(file, offset, SEEK_SET) == offset;
}

bool SystemFileSystem::syncFile(Descriptor file) {
#ifdef __linux__
  return ::fdatasync(file) == 0;
#else
  return ::fsync(file) == 0;
#endif
}

bool SystemFileSystem::close(Descriptor file) { return ::close(file) == 0; }

void SystemFileSystem::startWriting([[maybe_unused]] Descriptor file) {
#ifdef __linux__
  ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void SystemFileSystem::hideInExplorer(const Folder&, const std::filesystem::path&, bool) {}

bool SystemFileSystem::renameReplacing(const Folder& folder, const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  const Descriptor at = FolderAccess::descriptor(folder);
  return ::renameat(at, from.c_str(), at, to.c_str()) == 0;
}

Descriptor SystemFileSystem::createHeld(const Folder& folder, const std::filesystem::path& name) {
  const Descriptor at = FolderAccess::descriptor(folder);
  const Descriptor file =
      ::openat(at, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_APPEND, 0644);
  if (file < 0 || ::flock(file, LOCK_EX | LOCK_NB) == 0) return file;
  const int error = errno;  // a file system without locks: a record no one could trust
  ::unlinkat(at, name.c_str(), 0);
  ::close(file);
  errno = error;
  return -1;
}

bool SystemFileSystem::syncFolder(const Folder& folder) {
  return ::fsync(FolderAccess::descriptor(folder)) == 0;
}

Descriptor SystemFileSystem::openWithoutFollowing(const Folder& folder,
                                                  const std::filesystem::path& name) {
  return openKeepingAccessTime(FolderAccess::descriptor(folder), name.c_str(),
                               O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

Descriptor SystemFileSystem::openSharedWithoutFollowing(const Folder& folder,
                                                        const std::filesystem::path& name) {
  return openWithoutFollowing(folder, name);  // every open is shared here
}

bool SystemFileSystem::holdUnlessHeld(Descriptor file) {
  if (::flock(file, LOCK_EX | LOCK_NB) == 0) return true;
  errno = EBUSY;  // held, or the file system can't tell: either way not to be touched
  return false;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path pathFromArgument(std::string_view argument) {
  return std::filesystem::path(std::string(argument));
}

std::string pathText(const std::filesystem::path& path) { return path.string(); }

namespace {

bool input_was_closed = false;  // set once, before anything else runs

}  // namespace

void keepStandardStreamsOpen() {
  for (const Descriptor stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one; read-only, so a summary written to a closed
    // standard output fails as it should rather than vanish.
    if (::open("/dev/null", O_RDONLY) != stream) continue;
    input_was_closed = input_was_closed || stream == STDIN_FILENO;
  }
}

std::optional<std::uint64_t> regularFileSize(Descriptor file) {
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

Descriptor standardInput() {
  if (!input_was_closed) return STDIN_FILENO;
  errno = EBADF;
  return -1;
}

Folder::Folder(std::filesystem::path path, FileSystem& files)
    : path_(std::move(path)), files_(files) {
  descriptor_ = ::open(openedPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ >= 0) return;
  throw FolderNotOpened(shown(), errno);
}

Folder::~Folder() { ::close(descriptor_); }

namespace {

FileStatus statusFrom(const struct stat& status) {
  return {true,
          S_ISDIR(status.st_mode),
          S_ISREG(status.st_mode),
          static_cast<unsigned>(status.st_mode & 07777),
          static_cast<unsigned>(status.st_uid),
          static_cast<unsigned>(status.st_gid),
          static_cast<std::uint64_t>(status.st_size)};
}

mode_t plainCreateMode() {
  const mode_t bits = ::umask(0);  // the only way to read it; set back at once
  ::umask(bits);
  return 0666 & ~bits;
}

}  // namespace

FileStatus SystemFileSystem::fileStatus(const Folder& folder, const std::filesystem::path& name) {
  struct stat status {};
  if (::fstatat(FolderAccess::descriptor(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
      0) {
    return {.error = errno == ENOENT || errno == ENOTDIR ? 0 : errno};
  }
  return statusFrom(status);
}

FileStatus SystemFileSystem::statusOf(Descriptor file) {
  struct stat status {};
  if (::fstat(file, &status) != 0) return {.error = errno};
  return statusFrom(status);
}

unsigned currentUser() { return static_cast<unsigned>(::geteuid()); }

std::optional<std::string> userName(unsigned user) {
  // Read from /etc/passwd itself: the C library's lookups need its shared modules at run time,
  // which a program linked statically may not find.
  std::ifstream users("/etc/passwd");
  for (std::string line; std::getline(users, line);) {
    const std::size_t name_end = line.find(':');
    const std::size_t uid_start = line.find(':', name_end + 1);
    if (name_end == std::string::npos || uid_start == std::string::npos) continue;
    const std::size_t uid_end = line.find(':', uid_start + 1);
    if (line.substr(uid_start + 1, uid_end - uid_start - 1) == std::to_string(user)) {
      return line.substr(0, name_end);
    }
  }
  return std::nullopt;
}

bool SystemFileSystem::giveFinalModeAndOwner(Descriptor file, const FileStatus& old) {
  // Another user's file lends nothing: its mode may be what that user chose for us to write in.
  if (!old.exists || !old.is_regular || old.owner != currentUser()) {
    return ::fchmod(file, plainCreateMode()) == 0;
  }
  // As `sed -i` does: the group where allowed, then the permissions.
  if (::fchown(file, static_cast<uid_t>(-1), old.group) != 0 && errno != EPERM) return false;
  return ::fchmod(file, static_cast<mode_t>(old.mode & 0777)) == 0;
}

bool SystemFileSystem::mayReplaceIn(const Folder& folder, const std::filesystem::path&,
                                    const FileStatus& file) {
  struct stat status {};
  if (::fstat(FolderAccess::descriptor(folder), &status) != 0) return true;  // told later
  const uid_t self = ::geteuid();
  if ((status.st_mode & S_ISVTX) == 0 || self == 0 || self == status.st_uid || self == file.owner) {
    return true;
  }
  errno = EPERM;
  return false;
}

bool SystemFileSystem::removeFile(const Folder& folder, const std::filesystem::path& name) {
  return ::unlinkat(FolderAccess::descriptor(folder), name.c_str(), 0) == 0;
}

void removeFileOnInterrupt(const Folder& folder, const std::filesystem::path& name) noexcept {
  ::unlinkat(FolderAccess::descriptor(folder), name.c_str(), 0);
}

void writeErrorsOnInterrupt(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::vector<std::filesystem::path> SystemFileSystem::fileNames(const Folder& folder) {
  std::vector<std::filesystem::path> names;
  // A description of its own, so that reading it moves no offset the folder's descriptor has.
  const int listed =
      ::openat(FolderAccess::descriptor(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

namespace {

// Opens the folder's lock file for writing, making it when it isn't there: empty, readable and
// writable by whoever may write in the folder and by no one else (a read lock would hold a
// writer up too), in the folder's group where that can be given. Throws as
// FolderLock's constructor does.
Descriptor openLockFile(const Folder& folder) {
  const Descriptor at = FolderAccess::descriptor(folder);
  const std::filesystem::path name(FolderLock::kLockFileName);
  const std::string shown = pathText(folder.pathOf(name));
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  Descriptor file = ::openat(at, name.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
  const bool made = file >= 0;
  if (!made && errno == EEXIST) file = ::openat(at, name.c_str(), kFlags);
  if (file < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS) {
      throw FolderNotWritable(shown, describeError(error));
    }
    throw FileError(shown, _("can't be locked: ") + describeError(error));
  }
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    throw FileError(shown, _("can't be locked: it is not a plain file; remove it"));
  }
  struct stat folder_status {};
  if (made && ::fstat(at, &folder_status) == 0) {
    // Best effort: a file system without owners (a FAT stick) keeps its own.
    [[maybe_unused]] const int grouped =
        ::fchown(file, static_cast<uid_t>(-1), folder_status.st_gid);
    const mode_t writers = folder_status.st_mode & 0222;
    ::fchmod(file, writers | writers << 1);  // read and written by them alone
  }
  return file;
}

// A write lock on the whole of a file.
struct flock wholeFileWriteLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return lock;
}

// Returns the process id of the one that holds `file`'s lock, or 0 when none or it can't be told.
long holderOf(Descriptor file) {
  struct flock lock = wholeFileWriteLock();
  if (::fcntl(file, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return 0;
  return lock.l_pid > 0 ? lock.l_pid : 0;
}

}  // namespace

FileSystem::LockHandle SystemFileSystem::lockFolder(const Folder& folder,
                                                    const std::function<void(long)>& on_long_wait) {
  const Descriptor file = openLockFile(folder);
  const std::string name = folder.shown();
  const auto start = std::chrono::steady_clock::now();
  bool noticed = false;
  struct flock lock = wholeFileWriteLock();  // which F_SETLK leaves as it is
  while (::fcntl(file, F_SETLK, &lock) != 0) {
    const int error = errno;
    const auto waited = std::chrono::steady_clock::now() - start;
    const bool held = error == EACCES || error == EAGAIN || error == EINTR;
    if (!held || waited >= FolderLock::kPatience) {
      ::close(file);
      throw FileError(name, !held ? _("can't be locked: ") + describeError(error)
                                  : filled(_("another run has held this lock for %s seconds; "
                                             "gave up waiting"),
                                           {std::to_string(FolderLock::kPatience.count())}));
    }
    if (!noticed && waited >= FolderLock::kNoticeAfter) {
      noticed = true;
      on_long_wait(holderOf(file));
    }
    ::usleep(20000);
  }
  return file;
}

void SystemFileSystem::unlockFolder(LockHandle lock) {
  ::close(static_cast<Descriptor>(lock));  // which lets go of the lock
}

namespace {

// Every signal that can be caught and whose default action ends the process.
constexpr int kInterruptions[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU};

void (*clean_up_on_interruption)() = nullptr;

extern "C" void onInterruption(int signal_number) {
  clean_up_on_interruption();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);  // delivered as the handler returns, while it is blocked
}

sigset_t blocked_before;

}  // namespace

void SystemFileSystem::catchInterruptions(void (*clean_up)()) {
  clean_up_on_interruption = clean_up;
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int signal_number : kInterruptions) {
    struct sigaction old_action {};
    ::sigaction(signal_number, nullptr, &old_action);
    if (old_action.sa_handler == SIG_IGN) continue;  // as nohup or a background job asked
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    for (const int other : kInterruptions) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

void SystemFileSystem::holdOffInterruptions() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : kInterruptions) sigaddset(&signals, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &signals, &blocked_before);
}

void SystemFileSystem::letInterruptionsIn() {
  ::pthread_sigmask(SIG_SETMASK, &blocked_before, nullptr);
}

std::filesystem::path programFolder() {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::filesystem::path() : program.parent_path();
}

void speakTheUsersLanguage() {
  // Only the categories the program uses, the terminal's character set and the language of
  // messages (its own and the C library's): loading every category costs a short run a quarter
  // of its time.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  const std::filesystem::path program_folder = programFolder();
  if (program_folder.empty()) return;
  std::error_code failed;
  for (const auto& folder :
       {program_folder.parent_path() / "share" / "locale", program_folder / "locale"}) {
    if (std::filesystem::is_directory(folder, failed)) {
      ::bindtextdomain(kMessageDomain, folder.c_str());
      return;
    }
  }
}

bool terminalTakesUtf8() { return std::string_view(::nl_langinfo(CODESET)) == "UTF-8"; }

void writeConsolesInUnicode() {}

ConsoleFacts consoleFacts() { return {}; }

std::string describeError(int error) { return std::generic_category().message(error); }

}  // namespace platform
