// Plants a whole folder from arbitrary bytes (results, runs' temporary files, backups and records
// with right CRC-32s, as plain files, links, folders or named pipes, of this user or, as root,
// of another) and recovers it twice, through a file system that fails the calls the bytes
// choose; then checks what recovery must never do: touch a file that no record of this user
// could have made, put a link, a folder or another user's file into a result's place, or take
// long over a pipe.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "faulty_file_system.hpp"
#include "platform/platform.hpp"
#include "results/interrupted_runs.hpp"
#include "results/run_record.hpp"
#include "results/scratch_names.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

const std::vector<std::filesystem::path> kResults = {"przez2.txt", "przez8.txt", "maxmin.txt"};
constexpr std::string_view kTokens[] = {"00000000000000aa", "00000000000000bb"};
constexpr uid_t kOtherUser = 1001;

// Reads the input a byte at a time; 0 once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool left() const { return at_ < size_; }
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string text(std::size_t most) {
    std::string bytes;
    for (std::size_t length = next() % (most + 1); length > 0 && left(); --length) {
      bytes += static_cast<char>(next());
    }
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The names a planted file may take: the results, each token's files for each result and its
// record, and a user's own file.
std::filesystem::path nameFor(unsigned choice) {
  const std::filesystem::path& result = kResults[choice % 3];
  const std::string_view token = kTokens[(choice / 3) % 2];
  switch ((choice / 6) % 5) {
    case 0:
      return result;
    case 1:
      return scratch_names::temporaryName(token, result);
    case 2:
      return scratch_names::backupName(token, result);
    case 3:
      return scratch_names::recordName(token);
    default:
      return "notes.txt";
  }
}

// A record's bytes: its header for some of the results, then lines of the input, each with its
// CRC-32, or the input as it is.
std::string recordBytes(Bytes& in, std::string_view token) {
  const unsigned shape = in.next();
  if ((shape & 1) == 0) return in.text(200);
  std::vector<RecordedResult> results;
  for (std::size_t i = 0; i < kResults.size(); ++i) {
    if ((shape >> (i + 1) & 1) != 0 || (shape >> 4 & 1) != 0) {
      const auto& result = kResults[(i + (shape >> 5)) % 3];
      results.push_back({result, scratch_names::temporaryName(token, result),
                         scratch_names::backupName(token, result)});
    }
  }
  std::string record = recordHeader(results);
  for (unsigned lines = in.next() % 3; lines > 0; --lines) record += recordLine(in.text(12));
  return record;
}

// What stands at a name, to compare before and after.
struct Entry {
  char kind = 0;  // 'f' file, 'l' link, 'd' folder, 'p' pipe
  uid_t owner = 0;
  ino_t inode = 0;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};

std::map<std::string, Entry> entriesOf(const std::filesystem::path& folder) {
  std::map<std::string, Entry> entries;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    struct stat status {};
    if (::lstat(item.path().c_str(), &status) != 0) continue;
    Entry entry{S_ISREG(status.st_mode)   ? 'f'
                : S_ISLNK(status.st_mode) ? 'l'
                : S_ISDIR(status.st_mode) ? 'd'
                                          : 'p',
                status.st_uid,
                status.st_ino,
                {}};
    if (entry.kind == 'f') {
      std::ifstream file(item.path(), std::ios::binary);
      entry.bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    entries[item.path().filename().string()] = entry;
  }
  return entries;
}

void plant(Bytes& in, const std::filesystem::path& folder) {
  for (unsigned count = in.next() % 12; count > 0 && in.left(); --count) {
    const unsigned choice = in.next();
    const std::filesystem::path name = nameFor(choice);
    const std::filesystem::path path = folder / name;
    if (std::filesystem::exists(std::filesystem::symlink_status(path))) continue;
    const unsigned form = in.next();
    switch (form % 4) {
      case 0: {
        const bool record = name.string().ends_with(".record");
        std::ofstream(path, std::ios::binary)
            << (record ? recordBytes(in, kTokens[(choice / 3) % 2]) : in.text(8));
        break;
      }
      case 1:
        std::filesystem::create_symlink(kResults[form / 4 % 3], path);
        break;
      case 2:
        std::filesystem::create_directory(path);
        break;
      default:
        ::mkfifo(path.c_str(), 0644);
    }
    if ((form & 16) != 0 && ::geteuid() == 0) ::lchown(path.c_str(), kOtherUser, kOtherUser);
  }
}

// Whether `name` is one that a record of this user could list.
bool mayBeTouched(const std::string& name, const Entry& before) {
  if (before.owner != ::geteuid()) return false;
  for (const std::string_view token : kTokens) {
    if (name.starts_with(".klasyfikator-" + std::string(token))) return true;
  }
  for (const auto& result : kResults) {
    if (name == result) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const unsigned faults = in.next();
  std::random_device seed;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("klasyfikator-fuzz-" + std::to_string(seed()));
  std::filesystem::create_directory(folder);
  plant(in, folder);
  const std::map<std::string, Entry> before = entriesOf(folder);
  unsigned call = 0;
  testing_support::FaultyFileSystem files([&](testing_support::FileCall) {
    return (faults >> (call++ % 8) & 1) != 0 && (faults & 0x80) != 0 ? EIO : 0;
  });
  {
    const platform::Folder open_folder(folder, files);
    for (int pass = 0; pass < 2; ++pass) recoverInterruptedRuns(open_folder, kResults, "");
  }
  const std::map<std::string, Entry> after = entriesOf(folder);
  for (const auto& [name, entry] : before) {
    // Another user's file, a user's own, anything no record of this user lists: as it was.
    if (!mayBeTouched(name, entry)) require(after.count(name) == 1 && after.at(name) == entry);
  }
  for (const auto& result : kResults) {
    const auto now = after.find(result.string());
    if (now == after.end()) continue;
    const auto then = before.find(result.string());
    const bool unchanged = then != before.end() && then->second == now->second;
    // Only a plain file of this user's goes into a result's place.
    require(unchanged || (now->second.kind == 'f' && now->second.owner == ::geteuid()));
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
