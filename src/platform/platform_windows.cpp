// The platform calls on Windows.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <tlhelp32.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.hpp"
#include "platform/file_error.hpp"
#include "platform/platform.hpp"
#include "platform/system_file_system.hpp"
#include "text/message_catalogue.hpp"
#include "text/translation.hpp"

namespace platform {

// What the platform's calls need of a Folder.
struct FolderAccess {
  static HANDLE handle(const Folder& folder) { return folder.handle_; }
};

namespace {

// Windows errors that no errno number tells are carried in errno above this, and told in
// Windows' own words.
constexpr int kWindowsErrors = 1 << 20;

// Sets errno for the Windows error of the last call; returns false for the caller to pass on.
bool failWithLastError() {
  const DWORD last = ::GetLastError();
  switch (last) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
      errno = EACCES;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EBUSY;  // described as a file in use by another program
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
      errno = kWindowsErrors + static_cast<int>(last & 0xFFFF);
  }
  return false;
}

// Returns `wide`, UTF-16 text of Windows, as UTF-8.
std::string utf8FromWide(std::wstring_view wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

// The language of the system's reasons: the one the messages are in (0: the user's own).
LANGID reasons_language = 0;

// Returns Windows' own description of its error `code`, in the user's language, without the
// full stop and line end it ends with; empty when Windows has none.
std::string windowsErrorText(DWORD code) {
  wchar_t* text = nullptr;
  constexpr DWORD kFlags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = ::FormatMessageW(kFlags, nullptr, code, reasons_language,
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 && reasons_language != 0) {  // Windows lacks that language's texts
    length =
        ::FormatMessageW(kFlags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  }
  std::wstring wide(text != nullptr ? text : L"", length);
  ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.')) {
    wide.pop_back();
  }
  return utf8FromWide(wide);
}

// How often, and how far apart, a call that finds its file in use by another program tries
// again: virus scanners and indexers hold a file for moments.
constexpr int kInUseRetries = 20;
constexpr DWORD kInUseRetryMs = 50;

// Makes `call`, which returns true on success and leaves the Windows error otherwise, until it
// succeeds, fails for another reason, or has found its file in use for about a second; returns
// whether it succeeded, with errno set when not.
template <typename Call>
bool retryWhileInUse(Call call) {
  for (int attempt = 0;; ++attempt) {
    if (call()) return true;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) ||
        attempt == kInUseRetries) {
      return failWithLastError();
    }
    ::Sleep(kInUseRetryMs);
  }
}

// Returns true, having made it writable, when the file at `path` was read-only; for calls that
// a read-only file refuses with ERROR_ACCESS_DENIED.
bool madeWritable(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return false;
  }
  return ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
}

// Removes the file at `path`, read-only or not; leaves the Windows error on failure.
bool deleteFile(const std::filesystem::path& path) {
  if (::DeleteFileW(path.c_str()) != 0) return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED || !madeWritable(path)) return false;
  return ::DeleteFileW(path.c_str()) != 0;
}

// Returns a descriptor for the handle `file` as _open_osfhandle makes one with `flags`, or -1,
// with errno set, when `file` is invalid or has none.
Descriptor descriptorOf(HANDLE file, int flags) {
  if (file == INVALID_HANDLE_VALUE) {
    failWithLastError();
    return -1;
  }
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
  if (descriptor < 0) ::CloseHandle(file);
  return descriptor;
}

}  // namespace

FileSystem& systemFileSystem() {
  static SystemFileSystem files;
  return files;
}

Descriptor SystemFileSystem::openForReading(const std::filesystem::path& path) {
  HANDLE file = INVALID_HANDLE_VALUE;
  const bool opened = retryWhileInUse([&] {
    file = ::CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE;
  });
  if (opened) return descriptorOf(file, _O_RDONLY);
  // Windows refuses to open a folder as a file as it refuses a file it may not read.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (errno == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
  }
  return -1;
}

Descriptor SystemFileSystem::createNew(const Folder& folder, const std::filesystem::path& name) {
  // Shared for deletion, so that an interrupted run can remove the file while it is open; hidden
  // in Explorer while it is a scratch file.
  const HANDLE file =
      ::CreateFileW(folder.pathOf(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  return descriptorOf(file, _O_WRONLY);
}

long SystemFileSystem::readSome(Descriptor file, char* buffer, std::size_t capacity) {
  return ::_read(file, buffer,
                 static_cast<unsigned>(capacity < kMostAtOnce ? capacity : kMostAtOnce));
}

long SystemFileSystem::writeSome(Descriptor file, const char* bytes, std::size_t size) {
  return ::_write(file, bytes, static_cast<unsigned>(size < kMostAtOnce ? size : kMostAtOnce));
}

bool SystemFileSystem::seekTo(Descriptor file, std::uint64_t offset) {
  const auto at = static_cast<__int64>(offset);
  return ::_lseeki64(file, at, SEEK_SET) == at;
}

bool SystemFileSystem::truncateFile(Descriptor file, std::uint64_t size) {
  const auto offset = static_cast<__int64>(size);
  return ::_chsize_s(file, offset) == 0 && ::_lseeki64(file, offset, SEEK_SET) == offset;
}

bool SystemFileSystem::syncFile(Descriptor file) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file));
  return ::FlushFileBuffers(handle) != 0 || failWithLastError();
}

bool SystemFileSystem::close(Descriptor file) { return ::_close(file) == 0; }

bool SystemFileSystem::renameReplacing(const Folder& folder, const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  const std::filesystem::path source = folder.pathOf(from);
  const std::filesystem::path target = folder.pathOf(to);
  return retryWhileInUse([&] {
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    // A read-only result is replaced as on POSIX systems, where its folder decides.
    if (::GetLastError() != ERROR_ACCESS_DENIED || !madeWritable(target)) return false;
    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  });
}

Descriptor SystemFileSystem::createHeld(const Folder& folder, const std::filesystem::path& name) {
  // Shared for deletion alone: no other process may open it while this one holds it, and an
  // interrupted run can still remove it.
  const HANDLE file =
      ::CreateFileW(folder.pathOf(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  return descriptorOf(file, _O_RDWR | _O_APPEND);
}

bool SystemFileSystem::syncFolder(const Folder&) { return true; }

Descriptor SystemFileSystem::openWithoutFollowing(const Folder& folder,
                                                  const std::filesystem::path& name) {
  // No retries: a record that is held belongs to a run that is still running. Shared with no
  // reader, it is held once open.
  const HANDLE file = ::CreateFileW(folder.pathOf(name).c_str(), GENERIC_READ, FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return descriptorOf(file, _O_RDONLY);
}

Descriptor SystemFileSystem::openSharedWithoutFollowing(const Folder& folder,
                                                        const std::filesystem::path& name) {
  const HANDLE file = ::CreateFileW(folder.pathOf(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return descriptorOf(file, _O_RDONLY);
}

bool SystemFileSystem::holdUnlessHeld(Descriptor) { return true; }

void SystemFileSystem::startWriting(Descriptor) {}

void SystemFileSystem::hideInExplorer(const Folder& folder, const std::filesystem::path& name,
                                      bool hidden) {
  const std::filesystem::path path = folder.pathOf(name);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  const DWORD wanted =
      hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN;
  if (wanted != attributes) ::SetFileAttributesW(path.c_str(), wanted);
}

std::filesystem::path programFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return {};
    if (size < name.size()) return std::filesystem::path(name.substr(0, size)).parent_path();
    name.resize(name.size() * 2);  // cut short: a path longer than MAX_PATH
  }
}

std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide != nullptr && i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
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

void keepStandardStreamsOpen() {}

Descriptor standardInput() {
  ::_setmode(0, _O_BINARY);
  return 0;
}

std::optional<std::uint64_t> regularFileSize(Descriptor file) {
  struct _stat64 status {};
  if (::_fstat64(file, &status) != 0 || (status.st_mode & _S_IFREG) == 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

bool standardErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

Folder::Folder(std::filesystem::path path, FileSystem& files)
    : path_(std::move(path)), files_(files) {
  // Not shared for deletion, so that the folder can't be renamed or moved while it is open.
  handle_ = ::CreateFileW(openedPath().c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) {
    handle_ = nullptr;
    failWithLastError();
    throw FolderNotOpened(shown(), errno);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle_, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle_);
    throw FolderNotOpened(shown(), ENOTDIR);
  }
}

Folder::~Folder() { ::CloseHandle(handle_); }

FileStatus SystemFileSystem::fileStatus(const Folder& folder, const std::filesystem::path& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(folder.pathOf(name).c_str(), GetFileExInfoStandard, &data) == 0) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    failWithLastError();
    return {.error = errno};
  }
  const DWORD attributes = data.dwFileAttributes;
  const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const unsigned mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return {true, is_folder, !is_folder && !is_link, mode, 0, 0, size};
}

FileStatus SystemFileSystem::statusOf(Descriptor file) {
  struct _stat64 status {};
  if (::_fstat64(file, &status) != 0) return {.error = errno};
  const bool is_folder = (status.st_mode & _S_IFDIR) != 0;
  const bool is_regular = (status.st_mode & _S_IFREG) != 0;
  const unsigned mode = (status.st_mode & _S_IWRITE) != 0 ? 0666 : 0444;
  return {true, is_folder, is_regular, mode, 0, 0, static_cast<std::uint64_t>(status.st_size)};
}

unsigned currentUser() { return 0; }

std::optional<std::string> userName(unsigned) { return std::nullopt; }

bool SystemFileSystem::giveFinalModeAndOwner(Descriptor file, const FileStatus& old) {
  // No longer hidden, as the scratch file was; read-only where the old result was.
  FILE_BASIC_INFO information{};  // times of 0 stay as they are
  information.FileAttributes =
      old.is_regular && (old.mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file));
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &information, sizeof information) !=
             0 ||
         failWithLastError();
}

bool SystemFileSystem::mayReplaceIn(const Folder& folder, const std::filesystem::path& name,
                                    const FileStatus&) {
  // Another program may hold the file open and forbid its removal, as many editors do.
  HANDLE file = INVALID_HANDLE_VALUE;
  const bool opened = retryWhileInUse([&] {
    file = ::CreateFileW(
        folder.pathOf(name).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return file != INVALID_HANDLE_VALUE;
  });
  if (opened) ::CloseHandle(file);
  return opened || errno != EBUSY;  // any other failure is told later
}

bool SystemFileSystem::removeFile(const Folder& folder, const std::filesystem::path& name) {
  return retryWhileInUse([&] { return deleteFile(folder.pathOf(name)); });
}

void removeFileOnInterrupt(const Folder& folder, const std::filesystem::path& name) noexcept {
  deleteFile(folder.pathOf(name));
}

void writeErrorsOnInterrupt(std::string_view bytes) noexcept {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

std::vector<std::filesystem::path> SystemFileSystem::fileNames(const Folder& folder) {
  std::vector<std::filesystem::path> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.openedPath(), error)) {
    names.push_back(entry.path().filename());
  }
  return names;
}

FileSystem::LockHandle SystemFileSystem::lockFolder(const Folder& folder,
                                                    const std::function<void(long)>& on_long_wait) {
  // A mutex named after the folder's volume and number there, which every way of writing its
  // path (a drive alone, \\?\, another case, a short name, a junction) shares.
  BY_HANDLE_FILE_INFORMATION information{};
  const std::string shown = folder.shown();
  if (::GetFileInformationByHandle(FolderAccess::handle(folder), &information) == 0) {
    failWithLastError();
    throw FileError(shown, _("can't be locked: ") + describeError(errno));
  }
  const std::wstring mutex_name = L"Local\\klasyfikator-" +
                                  std::to_wstring(information.dwVolumeSerialNumber) + L"-" +
                                  std::to_wstring(information.nFileIndexHigh) + L"-" +
                                  std::to_wstring(information.nFileIndexLow);
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutex_name.c_str());
  if (mutex == nullptr) {
    failWithLastError();
    throw FileError(shown, _("can't be locked: ") + describeError(errno));
  }
  const auto notice_ms = static_cast<DWORD>(FolderLock::kNoticeAfter.count() * 1000);
  const auto rest_ms =
      static_cast<DWORD>((FolderLock::kPatience - FolderLock::kNoticeAfter).count() * 1000);
  DWORD waited = ::WaitForSingleObject(mutex, notice_ms);
  if (waited == WAIT_TIMEOUT) {
    on_long_wait(0);
    waited = ::WaitForSingleObject(mutex, rest_ms);
  }
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    throw FileError(shown,
                    filled(_("another run has held this lock for %s seconds; gave up waiting"),
                           {std::to_string(FolderLock::kPatience.count())}));
  }
  return reinterpret_cast<LockHandle>(mutex);
}

void SystemFileSystem::unlockFolder(LockHandle lock) {
  const auto mutex = reinterpret_cast<HANDLE>(lock);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

namespace {

// Held while interruptions are held off, and by the console's handler from the moment it begins
// to clean up: the handler runs on a thread of its own, so the two must exclude each other, or
// it could remove temporary files that the main thread is putting in place.
SRWLOCK interruptions_held = SRWLOCK_INIT;

void (*clean_up_on_interruption)() = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
  // Waits while interruptions are held off, and keeps the lock: the process ends next.
  ::AcquireSRWLockExclusive(&interruptions_held);
  clean_up_on_interruption();
  return FALSE;  // the default handler then ends the process
}

}  // namespace

void SystemFileSystem::catchInterruptions(void (*clean_up)()) {
  clean_up_on_interruption = clean_up;
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void SystemFileSystem::holdOffInterruptions() { ::AcquireSRWLockExclusive(&interruptions_held); }

void SystemFileSystem::letInterruptionsIn() { ::ReleaseSRWLockExclusive(&interruptions_held); }

void speakTheUsersLanguage() {
  const bool polish_windows = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_POLISH;
  const std::string language =
      languageToUse(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                    std::getenv("LANG"), polish_windows ? "pl" : "en");
  if (language != "pl") {
    reasons_language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    return;
  }
  reasons_language = MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT);
  // The catalogue that the build put among the program's resources.
  const HRSRC found = ::FindResourceW(nullptr, L"CATALOGUE_PL", MAKEINTRESOURCEW(10));
  const HGLOBAL loaded = found != nullptr ? ::LoadResource(nullptr, found) : nullptr;
  if (loaded == nullptr) return;
  try {
    static const MessageCatalogue catalogue(std::string_view(
        static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)));
    useCatalogue(&catalogue);
  } catch (const std::invalid_argument&) {
    // A damaged catalogue: the messages stay English.
  }
}

bool terminalTakesUtf8() { return true; }

void writeConsolesInUnicode() {
  for (const auto& [stream, which] :
       {std::pair{&std::cout, STD_OUTPUT_HANDLE}, std::pair{&std::cerr, STD_ERROR_HANDLE}}) {
    const HANDLE console = ::GetStdHandle(which);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || ::GetConsoleMode(console, &mode) == 0) continue;
    stream->flush();
    // Never freed: the streams flush through it as the process ends.
    stream->rdbuf(new ConsoleTextBuffer([console](std::u16string_view text) {
      while (!text.empty()) {
        DWORD written = 0;
        if (::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written,
                            nullptr) == 0 ||
            written == 0) {
          return false;
        }
        text.remove_prefix(written);
      }
      return true;
    }));
  }
}

namespace {

// Returns whether the program that started this one is Windows' Explorer, as for a double-click.
bool startedByExplorer() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = ::GetCurrentProcessId();
  DWORD parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) parent = entry.th32ParentProcessID;
  }
  bool explorer = false;
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more != 0 && parent != 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == parent) explorer = ::_wcsicmp(entry.szExeFile, L"explorer.exe") == 0;
  }
  ::CloseHandle(snapshot);
  return explorer;
}

}  // namespace

ConsoleFacts consoleFacts() {
  DWORD processes[2] = {};
  DWORD mode = 0;
  return {::GetConsoleProcessList(processes, 2),
          ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0,
          ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0, startedByExplorer()};
}

// The reasons for the error numbers that the program's calls set, in the C library's words, to
// be translated as the program's own messages are: the Windows C library's are English only.
constexpr std::pair<int, const char*> kReasons[] = {
    {ENOENT, N_("No such file or directory")},
    {EACCES, N_("Permission denied")},
    {EEXIST, N_("File exists")},
    {ENOTDIR, N_("Not a directory")},
    {EISDIR, N_("Is a directory")},
    {ENOSPC, N_("No space left on device")},
    {EROFS, N_("Read-only file system")},
    {EINVAL, N_("Invalid argument")},
    {EBADF, N_("Bad file descriptor")},
    {EMFILE, N_("Too many open files")},
    {ENAMETOOLONG, N_("File name too long")},
    {EIO, N_("Input/output error")},
    {EPERM, N_("Operation not permitted")},
    {ENOTEMPTY, N_("Directory not empty")},
};

std::string describeError(int error) {
  if (error == EBUSY) return _("in use by another program; close it there and run again");
  for (const auto& [number, reason] : kReasons) {
    if (number == error) return _(reason);
  }
  if (error >= kWindowsErrors) {
    const auto code = static_cast<DWORD>(error - kWindowsErrors);
    const std::string text = windowsErrorText(code);
    return !text.empty() ? text : filled(_("Windows error %s"), {std::to_string(code)});
  }
  char text[256] = {};
  ::strerror_s(text, sizeof text, error);
  return text;
}

}  // namespace platform
