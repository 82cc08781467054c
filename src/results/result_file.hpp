// Writing a result file whole or not at all: the bytes go to a new temporary file beside it,
// which a ResultSet (result_set.hpp) puts in place of the result once all is written.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/byte_streams.hpp"
#include "platform/platform.hpp"
#include "results/interrupt_cleanup.hpp"

class ResultFile final : public ByteSink {
 public:
  // Creates the temporary file `temporary` in `folder` for the result file `name` there,
  // readable and writable by its owner alone, removed should the process be interrupted. Throws
  // FileError naming the result file when it can't. Requires that `folder` outlives this object.
  ResultFile(const platform::Folder& folder, std::filesystem::path name,
             std::filesystem::path temporary);
  // Removes the temporary file unless it has been put in place.
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Writes all of `bytes` to the temporary file; throws FileError naming the result file.
  // Requires that close() has not been called.
  void write(std::string_view bytes) override;

  // Drops the bytes of the temporary file after the first `size`; throws FileError naming the
  // result file.
  void truncate(std::uint64_t size) override;

  // Gives the temporary file, private until now, its final permissions and owner: those of the
  // result file it is to replace when that is a regular file (FileSystem::giveFinalModeAndOwner),
  // else those of a plain create; waits until its bytes are on the disk when `sync` is set, else
  // asks the system to begin writing them (FileSystem::startWriting); closes it. Throws FileError
  // naming the result file.
  void close(bool sync);

  // The result file's name and the name of the temporary file that is to take its place, both in
  // the folder given; and the result file's path, as messages show it.
  const std::filesystem::path& name() const { return name_; }
  const std::filesystem::path& temporaryName() const { return temporary_; }
  std::filesystem::path path() const { return folder_.pathOf(name_); }

  // Records that the temporary file has been renamed into place, so it is no longer to be
  // removed.
  void markPlaced() { placed_ = true; }

 private:
  [[noreturn]] void fail(int error) const;

  const platform::Folder& folder_;
  std::filesystem::path name_;
  std::filesystem::path temporary_;
  std::optional<interrupt_cleanup::TemporaryFile> registration_;
  platform::Descriptor file_ = -1;
  bool placed_ = false;
};
