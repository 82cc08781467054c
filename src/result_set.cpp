#include "result_set.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include "interrupt_cleanup.hpp"
#include "platform.hpp"

namespace {

// How many names a backup tries before it gives up on finding an unused one.
constexpr int kBackupNameAttempts = 100;

// The old results, each kept under a second name until the new ones are all in place, so that
// a failure midway can put them back.
class OldResults {
 public:
  OldResults() = default;
  // Drops the second names that are left.
  ~OldResults() {
    for (const auto& result : kept_) {
      if (!result.backup.empty()) platform::removeFile(result.backup);
    }
  }
  OldResults(const OldResults&) = delete;
  OldResults& operator=(const OldResults&) = delete;

  // Keeps each result file of `files` that exists. Throws FileError when one is a folder or
  // can't be kept, before any result has been replaced.
  void keepAll(std::initializer_list<ResultFile*> files) {
    for (ResultFile* file : files) kept_.push_back({file->path(), keep(file->path())});
  }

  // Puts back the old results of the first `count` files, whose new results are in place:
  // renames each backup over its result, or removes a result that did not exist before.
  // Returns false when one could not be put back.
  bool restore(std::size_t count) {
    bool restored = true;
    for (std::size_t i = 0; i < count; ++i) {
      Kept& result = kept_[i];
      if (result.backup.empty()) {
        restored &= platform::removeFile(result.path);
      } else if (platform::renameReplacing(result.backup, result.path)) {
        result.backup.clear();
      } else {
        restored = false;
      }
    }
    return restored;
  }

 private:
  struct Kept {
    std::filesystem::path path;
    std::filesystem::path backup;  // empty when there was no old result
  };

  // Returns the second name given to the result at `path`, or an empty path when there is none.
  static std::filesystem::path keep(const std::filesystem::path& path) {
    const platform::FileStatus status = platform::fileStatus(path);
    if (!status.exists) return {};
    if (status.is_folder)
      throw FileError(platform::pathText(path), platform::describeError(EISDIR));
    for (int attempt = 0;; ++attempt) {
      const std::filesystem::path backup = siblingName(path, "old", attempt);
      if (platform::hardLink(path, backup)) return backup;
      if (errno != EEXIST || attempt + 1 == kBackupNameAttempts) {
        throw FileError(platform::pathText(path),
                        "can't be replaced: " + platform::describeError(errno));
      }
    }
  }

  std::vector<Kept> kept_;
};

// Throws FileError for `path` with the reason in errno, after putting back the old results of
// the first `count` files.
[[noreturn]] void failAfterRestoring(OldResults& old, std::size_t count,
                                     const std::filesystem::path& path) {
  std::string reason = platform::describeError(errno);
  if (!old.restore(count)) reason += "; and the results replaced before it could not be put back";
  throw FileError(platform::pathText(path), reason);
}

}  // namespace

void placeTogether(std::initializer_list<ResultFile*> files, const std::filesystem::path& folder,
                   bool sync) {
  const platform::FolderLock lock(folder);
  const interrupt_cleanup::Deferral deferral;
  OldResults old;
  old.keepAll(files);
  std::size_t placed = 0;
  for (ResultFile* file : files) {
    if (!platform::renameReplacing(file->temporaryPath(), file->path())) {
      failAfterRestoring(old, placed, file->path());
    }
    ++placed;
  }
  if (sync && !platform::syncFolder(folder)) {
    failAfterRestoring(old, placed, folder.empty() ? std::filesystem::path(".") : folder);
  }
  for (ResultFile* file : files) file->markPlaced();
}
