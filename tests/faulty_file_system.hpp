// A FileSystem for tests that makes the calls they choose fail, as a failing disk would.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/file_error.hpp"
#include "platform/platform.hpp"

namespace testing_support {

// The calls of a FileSystem that a test can make fail, one kind each.
enum class FileCall {
  kOpen,
  kRead,
  kWrite,
  kClose,
  kRename,
  kSync,
  kTruncate,
  kRemove,
  kStatus,
  kList,
  kHold,
  kMode,
  kLock
};

// Asked before each call that can fail, `decide` returns 0 to let it go on to the system, or the
// error number that it is to fail with (a status then can't be had, a folder's names read, a
// lock taken).
class FaultyFileSystem final : public platform::FileSystemWrapper {
 public:
  using Decide = std::function<int(FileCall call)>;

  // Each override asks `decide_` once before it does anything else, so a test can number the calls
  // by counting how often `decide` runs, as io_failure_test.cpp does.
  explicit FaultyFileSystem(Decide decide)
      : FileSystemWrapper(platform::systemFileSystem()), decide_(std::move(decide)) {}

  // A failure chosen here returns before the wrapped call, so nothing is opened and no descriptor
  // is left to close; -1 stands for failure and errno holds the chosen number.
  platform::Descriptor openForReading(const std::filesystem::path& path) override {
    return failed(FileCall::kOpen) ? -1 : FileSystemWrapper::openForReading(path);
  }
  // All the ways of opening or creating a file share kOpen, so `decide` can't tell them apart by
  // kind. When it refuses, no file has been created that would need removing.
  platform::Descriptor createNew(const platform::Folder& folder,
                                 const std::filesystem::path& name) override {
    return failed(FileCall::kOpen) ? -1 : FileSystemWrapper::createNew(folder, name);
  }
  platform::Descriptor createHeld(const platform::Folder& folder,
                                  const std::filesystem::path& name) override {
    return failed(FileCall::kOpen) ? -1 : FileSystemWrapper::createHeld(folder, name);
  }
  long readSome(platform::Descriptor file, char* buffer, std::size_t capacity) override {
    return failed(FileCall::kRead) ? -1 : FileSystemWrapper::readSome(file, buffer, capacity);
  }
  // A failing write puts none of its bytes in the file; it isn't a short write.
  long writeSome(platform::Descriptor file, const char* bytes, std::size_t size) override {
    return failed(FileCall::kWrite) ? -1 : FileSystemWrapper::writeSome(file, bytes, size);
  }
  bool truncateFile(platform::Descriptor file, std::uint64_t size) override {
    return !failed(FileCall::kTruncate) && FileSystemWrapper::truncateFile(file, size);
  }
  // Shares kSync with syncFolder, so a test that fails this kind alone hits both file and folder
  // syncs.
  bool syncFile(platform::Descriptor file) override {
    return !failed(FileCall::kSync) && FileSystemWrapper::syncFile(file);
  }
  // Unlike the other overrides, this one still makes the real call when it is to fail; without it
  // each failed close would leak a descriptor for the rest of the test process.
  bool close(platform::Descriptor file) override {
    if (!failed(FileCall::kClose)) return FileSystemWrapper::close(file);
    // Kept because the real close below may set errno itself, and the caller must see the number
    // that `decide` chose.
    const int error = errno;
    FileSystemWrapper::close(file);  // the descriptor is gone either way
    errno = error;
    return false;
  }
  // When this fails by choice, neither name has been touched: `from` is still there and `to` keeps
  // its old contents.
  bool renameReplacing(const platform::Folder& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to) override {
    return !failed(FileCall::kRename) && FileSystemWrapper::renameReplacing(folder, from, to);
  }
  bool syncFolder(const platform::Folder& folder) override {
    return !failed(FileCall::kSync) && FileSystemWrapper::syncFolder(folder);
  }
  // A chosen failure leaves the file in place, so a test must expect leftovers after kRemove.
  bool removeFile(const platform::Folder& folder, const std::filesystem::path& name) override {
    return !failed(FileCall::kRemove) && FileSystemWrapper::removeFile(folder, name);
  }
  platform::FileStatus fileStatus(const platform::Folder& folder,
                                  const std::filesystem::path& name) override {
    // failed() has just set errno, so it must be read before any other call can change it.
    if (failed(FileCall::kStatus)) return {.error = errno};
    return FileSystemWrapper::fileStatus(folder, name);
  }
  platform::FileStatus statusOf(platform::Descriptor file) override {
    if (failed(FileCall::kStatus)) return {.error = errno};
    return FileSystemWrapper::statusOf(file);
  }
  std::vector<std::filesystem::path> fileNames(const platform::Folder& folder) override {
    // The result is the same as for an empty folder; only errno tells the two apart.
    if (failed(FileCall::kList)) return {};
    return FileSystemWrapper::fileNames(folder);
  }
  platform::Descriptor openWithoutFollowing(const platform::Folder& folder,
                                            const std::filesystem::path& name) override {
    return failed(FileCall::kOpen) ? -1 : FileSystemWrapper::openWithoutFollowing(folder, name);
  }
  platform::Descriptor openSharedWithoutFollowing(const platform::Folder& folder,
                                                  const std::filesystem::path& name) override {
    return failed(FileCall::kOpen) ? -1
                                   : FileSystemWrapper::openSharedWithoutFollowing(folder, name);
  }
  bool holdUnlessHeld(platform::Descriptor file) override {
    return !failed(FileCall::kHold) && FileSystemWrapper::holdUnlessHeld(file);
  }
  bool giveFinalModeAndOwner(platform::Descriptor file, const platform::FileStatus& old) override {
    return !failed(FileCall::kMode) && FileSystemWrapper::giveFinalModeAndOwner(file, old);
  }
  // Counts as a kStatus call like fileStatus and statusOf; a chosen failure answers that the file
  // may not be replaced.
  bool mayReplaceIn(const platform::Folder& folder, const std::filesystem::path& name,
                    const platform::FileStatus& file) override {
    return !failed(FileCall::kStatus) && FileSystemWrapper::mayReplaceIn(folder, name, file);
  }
  LockHandle lockFolder(const platform::Folder& folder,
                        const std::function<void(long)>& on_long_wait) override {
    // This failure is thrown, not returned, and comes before the wrapped lock is tried, so
    // `on_long_wait` isn't called.
    if (failed(FileCall::kLock)) throw FileError(folder.shown(), "can't be locked");
    return FileSystemWrapper::lockFolder(folder, on_long_wait);
  }

 private:
  // Sets errno only for a nonzero answer, so a call that goes on finds it as `decide_` left it.
  // With EIO, for example, errno becomes EIO and the override reports failure.
  bool failed(FileCall call) {
    const int error = decide_(call);
    if (error != 0) errno = error;
    return error != 0;
  }

  // Must hold a callable: calling an empty std::function throws std::bad_function_call.
  Decide decide_;
};

}  // namespace testing_support
