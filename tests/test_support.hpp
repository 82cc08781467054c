// Helpers shared by the tests: scratch folders, whole-file reads and writes, and result lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "memory_streams.hpp"
#include "platform/byte_streams.hpp"
#include "platform/platform.hpp"

namespace testing_support {

// A new empty folder under the system's temporary folder, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("klasyfikator-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // The names of the entries in the folder, sorted, "a/b" for those of subfolders; but for the
  // folders' lock files, which stay there by design (their own tests look at them).
  std::string listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      if (entry.path().filename() == platform::FolderLock::kLockFileName) continue;
      names.push_back(std::filesystem::relative(entry.path(), path_).generic_string());
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += name + " ";
    return joined;
  }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content of a result file that holds `lines`, each with the platform's line end.
inline std::string resultLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const auto line : lines) text.append(line).append(platform::kLineEnd);
  return text;
}

// The content of "maxmin.txt" for the two positions.
inline std::string maxminText(std::string_view smallest, std::string_view largest) {
  return std::string(smallest).append(platform::kLineEnd).append(largest);
}

// A source that serves `bytes`, then fails as a broken disk would.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string_view bytes) : good_(bytes) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    if (const std::size_t count = good_.read(buffer, capacity); count > 0) return count;
    throw FileError("list.txt", "Input/output error");
  }

 private:
  StringSource good_;
};

}  // namespace testing_support
