// The program as Windows users meet it: with results and lists that other programs hold open,
// read-only results, the paths that Windows has (a drive alone, verbatim names that start with
// \\?\, paths over 260 characters), a folder's lock and Ctrl-C.
#include <windows.h>

#include <gtest/gtest.h>

#include <process.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"
#include "program_runner.hpp"
#include "results/interrupt_cleanup.hpp"
#include "results/result_file.hpp"
#include "results/result_set.hpp"
#include "test_support.hpp"

namespace {

using testing_support::expectOldResults;
using testing_support::Invocation;
using testing_support::listOf;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchFolder;
using testing_support::writeFile;
using testing_support::writeOldResults;

const std::filesystem::path kHolder = std::filesystem::absolute(KLASYFIKATOR_HOLDER_NAME);

// Another program holding a file open, sharing it with no one, from construction until
// destruction.
class HeldFile {
 public:
  // Holds `file`, sharing it as `share` says (FILE_SHARE_* bits; 0: with no one).
  explicit HeldFile(const std::filesystem::path& file, int share = 0)
      : signal_(file.string() + ".held") {
    const std::string share_text = std::to_string(share);
    holder_ = _spawnl(_P_NOWAIT, kHolder.string().c_str(), kHolder.string().c_str(),
                      testing_support::quoted(file.string()).c_str(), share_text.c_str(), nullptr);
    EXPECT_NE(holder_, -1);
    for (int wait = 0; wait < 1000 && !std::filesystem::exists(signal_); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(signal_)) << file;
  }
  ~HeldFile() {
    std::filesystem::remove(signal_);
    int status = -1;
    _cwait(&status, holder_, 0);
    EXPECT_EQ(status, 0);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  std::filesystem::path signal_;
  intptr_t holder_ = -1;
};

// `count` lines of a result, each `numeral`.
std::string resultOf(int count, std::string_view numeral) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines.append(numeral).append("\r\n");
  return lines;
}

const std::string kInUse = ": in use by another program; close it there and run again\n";

TEST(ProgramFilesInUse, ARefusedRunChangesNothingAndTheNextRunSucceeds) {
  const struct {
    std::string what;
    std::string held;
    std::string err;
  } cases[] = {
      {"a result", "przez8.txt",
       std::string("klasyfikator: przez8.txt: can't be replaced").append(kInUse)},
      {"the list", "list.txt", std::string("klasyfikator: list.txt").append(kInUse)},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    writeOldResults(folder);
    writeFile(folder / "list.txt", listOf(1000, "10"));
    {
      const HeldFile held(folder / c.held);
      const Invocation run = runProgram(folder, "list.txt");
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_EQ(run.err, c.err) << c.what;
      std::filesystem::remove(folder / (c.held + ".held"));  // read by the holder
    }
    writeFile(folder / "list.txt", listOf(1000, "10"));
    expectOldResults(folder);
    EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ") << c.what;
    const Invocation again = runProgram(folder, "list.txt");
    EXPECT_EQ(again.status, 0) << c.what << ": " << again.err;
    EXPECT_EQ(readFile(folder / "przez2.txt"), resultOf(1000, "10")) << c.what;
    EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ") << c.what;
  }
}

// The first thing a Windows user tries, and Windows' own words for what errno can't tell.
TEST(ProgramMessages, SpeakAsWindowsSpeaks) {
  ScratchFolder folder;
  const Invocation help = runProgram(folder, "/?");
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: klasyfikator", 0), 0u) << help.out;
  const Invocation bad_name = runProgram(folder, "-i \"a|b.txt\"");
  EXPECT_EQ(bad_name.status, 1);
  EXPECT_EQ(bad_name.err.rfind("klasyfikator: a|b.txt: ", 0), 0u) << bad_name.err;
  EXPECT_EQ(bad_name.err.find("Input/output error"), std::string::npos) << bad_name.err;
  EXPECT_GT(bad_name.err.size(), std::string("klasyfikator: a|b.txt: \n").size() + 5);
}

// Viewers, indexers and virus scanners hold a file shared for reading, writing and deleting: the
// result is replaced even so, and nothing of the run is left beside it.
TEST(ProgramFilesInUse, AResultHeldWithDeleteSharingIsReplacedAndNothingIsLeft) {
  ScratchFolder folder;
  writeOldResults(folder);
  writeFile(folder / "list.txt", listOf(1000, "10"));
  {
    const HeldFile held(folder / "przez2.txt",
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const Invocation run = runProgram(folder, "list.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "przez2.txt"), resultOf(1000, "10"));
    std::filesystem::remove(folder / "przez2.txt.held");  // read by the holder
  }
  EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ");
}

TEST(ProgramFiles, AReadOnlyResultIsReplacedStaysReadOnlyAndLeavesNothingBehind) {
  ScratchFolder folder;
  writeOldResults(folder);
  writeFile(folder / "list.txt", listOf(1000, "1000"));
  const auto read_only = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                         std::filesystem::perms::others_read;
  std::filesystem::permissions(folder / "przez8.txt", read_only);
  for (int run_number = 0; run_number < 2; ++run_number) {
    const Invocation run = runProgram(folder, "list.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "przez8.txt"), resultOf(1000, "1000"));
    EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ");
    const DWORD attributes = ::GetFileAttributesW((folder / "przez8.txt").c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  }
  std::filesystem::permissions(folder / "przez8.txt", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(ProgramFolders, TakeTheNamesThatWindowsHas) {
  ScratchFolder folder;
  writeFile(folder / "list.txt", listOf(1000, "10"));
  std::filesystem::path deep = folder.path();
  for (const char letter : {'a', 'b', 'c'}) deep /= std::string(100, letter);
  std::filesystem::create_directories(deep);
  ASSERT_GT(deep.wstring().size(), 260u);
  std::filesystem::create_directory(folder / "verbatim");
  const struct {
    std::string what;
    std::string output_folder;      // as -o names it
    std::filesystem::path results;  // where the results are to be
  } cases[] = {
      {"the drive alone, its working folder", folder.path().root_name().string(), folder.path()},
      {"over 260 characters", deep.string(), deep},
      {"a verbatim name", std::string("\\\\?\\").append((folder / "verbatim").string()),
       folder / "verbatim"},
  };
  for (const auto& c : cases) {
    const Invocation run =
        runProgram(folder, "list.txt -o " + testing_support::quoted(c.output_folder));
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(readFile(c.results / "przez2.txt"), resultOf(1000, "10")) << c.what;
    EXPECT_EQ(readFile(c.results / "maxmin.txt"), "0\r\n0") << c.what;
  }
}

// Where a dropped list's results go.
TEST(ProgramFolders, TheProgramsOwnIsWhereItsFileIs) {
  const std::filesystem::path folder = platform::programFolder();
  EXPECT_TRUE(folder.is_absolute()) << folder;
  EXPECT_TRUE(std::filesystem::exists(folder / "klasyfikator_tests.exe")) << folder;
}

TEST(ProgramResources, GiveExplorerTheVersionAndTheProductInEnglishAndPolish) {
  const DWORD size = ::GetFileVersionInfoSizeW(testing_support::kProgram.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::string information(size, '\0');
  ASSERT_NE(::GetFileVersionInfoW(testing_support::kProgram.c_str(), 0, size, information.data()),
            0);
  const struct {
    const wchar_t* block;  // language and code page
    const wchar_t* name;
    std::wstring value;
  } cases[] = {
      {L"040904B0", L"ProductName", L"klasyfikator"},
      {L"040904B0", L"ProductVersion", L"" KLASYFIKATOR_VERSION},
      {L"040904B0", L"OriginalFilename", L"klasyfikator.exe"},
      {L"040904B0", L"FileDescription", L"klasyfikator: classifies a list of binary numerals"},
      {L"041504B0", L"ProductVersion", L"" KLASYFIKATOR_VERSION},
      {L"041504B0", L"FileDescription",
       L"klasyfikator: klasyfikuje list\u0119 liczb dw\u00f3jkowych"},
  };
  for (const auto& c : cases) {
    void* found = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\") + c.block + L"\\" + c.name;
    ASSERT_NE(::VerQueryValueW(information.data(), key.c_str(), &found, &length), 0) << key;
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(found)), c.value) << key;
  }
}

TEST(ProgramResources, GiveExplorerAnIconInEverySizeItShows) {
  const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&::FreeLibrary)> program(
      ::LoadLibraryExW(testing_support::kProgram.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE),
      &::FreeLibrary);
  ASSERT_NE(program, nullptr);
  // The icon group (type 14): a 6-byte header, its third word the count, then 14 bytes an image.
  HRSRC group = ::FindResourceW(program.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
  ASSERT_NE(group, nullptr);
  const auto* bytes =
      static_cast<const unsigned char*>(::LockResource(::LoadResource(program.get(), group)));
  ASSERT_NE(bytes, nullptr);
  std::vector<int> sizes;
  for (int image = 0; image < bytes[4]; ++image) {
    const int width = bytes[6 + 14 * image];
    sizes.push_back(width == 0 ? 256 : width);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

TEST(ProgramFolders, CantBeRenamedWhileARunWritesIntoThem) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "out");
  const platform::Folder open_folder(folder / "out");
  std::error_code error;
  std::filesystem::rename(folder / "out", folder / "moved", error);
  EXPECT_TRUE(error);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "out"));
}

TEST(FolderLocks, AreOneForEveryWayOfNamingTheFolder) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "out");
  const platform::Folder first(folder / "out");
  std::optional<platform::FolderLock> held;
  held.emplace(first, [](long) {});
  std::atomic<bool> waited{false}, locked{false};
  std::thread other([&] {
    std::filesystem::path verbatim = L"\\\\?\\";
    verbatim += (folder / "OUT").wstring();
    const platform::Folder second(verbatim);
    const platform::FolderLock lock(second, [&](long) { waited = true; });
    locked = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(waited);
  EXPECT_FALSE(locked);
  held.reset();
  other.join();
  EXPECT_TRUE(locked);
}

// Ctrl-C's handler runs on a thread of its own, at any moment of the placing of the results:
// the folder then holds the old set or the new one, never a mix, and no temporary file.
TEST(ProgramInterrupts, ACtrlCAtAnyMomentOfThePlacingLeavesOneWholeSet) {
  int old_sets = 0, new_sets = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    ScratchFolder folder;
    writeOldResults(folder);
    const platform::Folder open_folder(folder.path());
    {
      ResultSet set(open_folder, {"przez2.txt", "przez8.txt", "maxmin.txt"}, false, nullptr);
      for (std::size_t i = 0; i < 3; ++i) set.file(i).write("new");
      std::thread handler([attempt] {
        std::this_thread::sleep_for(std::chrono::microseconds(attempt * 50));
        interrupt_cleanup::cleanUpAsOnInterrupt();
      });
      try {
        set.place();
      } catch (const FileError&) {  // the handler removed a temporary file first
      }
      handler.join();
    }
    std::string set;
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      set += readFile(folder / name) + " ";
    }
    EXPECT_TRUE(set == "old old old " || set == "new new new ") << set;
    old_sets += set == "old old old " ? 1 : 0;
    new_sets += set == "new new new " ? 1 : 0;
    EXPECT_EQ(folder.listing(), "maxmin.txt przez2.txt przez8.txt ");
  }
  std::cout << old_sets << " old sets, " << new_sets << " new sets\n";
}

bool isHidden(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

// Explorer shows the results, but not the scratch files that a run makes beside them. (Names
// without a leading dot here: Wine shows every such file as hidden.)
TEST(ProgramFiles, ScratchFilesAreHiddenInExplorerAndResultsAreNot) {
  ScratchFolder folder;
  const platform::Folder open_folder(folder.path());
  platform::FileSystem& files = platform::systemFileSystem();
  const platform::Descriptor record = files.createHeld(open_folder, "a.record");
  const platform::Descriptor temporary = files.createNew(open_folder, "a.new");
  ASSERT_GE(record, 0);
  ASSERT_GE(temporary, 0);
  EXPECT_TRUE(isHidden(folder / "a.record"));
  EXPECT_TRUE(isHidden(folder / "a.new"));
  EXPECT_TRUE(files.giveFinalModeAndOwner(temporary, platform::FileStatus{}));
  EXPECT_FALSE(isHidden(folder / "a.new"));
  files.close(temporary);
  files.close(record);
  // And so through a whole run, over old results.
  writeOldResults(folder);
  EXPECT_EQ(runProgram(folder, "-i a.new").status, 1);  // no numeral in it
  writeFile(folder / "list.txt", "10 1000");
  EXPECT_EQ(runProgram(folder, "list.txt").status, 0);
  for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
    EXPECT_FALSE(isHidden(folder / name)) << name;
  }
}

// Notes, as each backup of an old result is renamed or removed, whether Explorer would show it;
// and fails the renaming of a temporary file over `failing_result`, when given one.
class BackupWatch : public platform::FileSystemWrapper {
 public:
  explicit BackupWatch(const char* failing_result)
      : FileSystemWrapper(platform::systemFileSystem()), failing_result_(failing_result) {}

  bool renameReplacing(const platform::Folder& folder, const std::filesystem::path& from,
                       const std::filesystem::path& to) override {
    note(folder, from);
    if (failing_result_ != nullptr && to == failing_result_ && from.extension() == ".new") {
      errno = EIO;
      return false;
    }
    return FileSystemWrapper::renameReplacing(folder, from, to);
  }
  bool removeFile(const platform::Folder& folder, const std::filesystem::path& name) override {
    note(folder, name);
    return FileSystemWrapper::removeFile(folder, name);
  }
  std::vector<bool> backups_hidden;

 private:
  void note(const platform::Folder& folder, const std::filesystem::path& name) {
    if (name.extension() == ".old") backups_hidden.push_back(isHidden(folder.pathOf(name)));
  }
  const char* failing_result_;
};

// An old result's backup is a scratch file, hidden while it exists; the old result put back
// where a placement fails is shown again, and read-only if it was.
TEST(ProgramFiles, BackupsAreHiddenInExplorerAndAnOldResultPutBackIsNot) {
  {
    ScratchFolder probe;
    writeFile(probe / ".probe", "");
    if (isHidden(probe / ".probe")) {
      GTEST_SKIP() << "this Wine hides every name with a leading dot, as a backup's is; set "
                      "ShowDotFiles to Y under HKCU\\Software\\Wine to show them as Windows does";
    }
  }
  for (const char* failing : {static_cast<const char*>(nullptr), "przez8.txt"}) {
    ScratchFolder folder;
    writeOldResults(folder);
    ::SetFileAttributesW((folder / "przez2.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    BackupWatch watch(failing);
    {
      const platform::Folder open_folder(folder.path(), watch);
      ResultSet set(open_folder, {"przez2.txt", "przez8.txt", "maxmin.txt"}, false, nullptr);
      for (std::size_t i = 0; i < 3; ++i) set.file(i).write("new");
      if (failing == nullptr) {
        set.place();
      } else {
        EXPECT_THROW(set.place(), FileError);
      }
    }
    // Without a failure: three backups removed; with one: two put back.
    EXPECT_EQ(watch.backups_hidden, std::vector<bool>(failing == nullptr ? 3 : 2, true));
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      EXPECT_FALSE(isHidden(folder / name)) << name;
      EXPECT_EQ(readFile(folder / name), failing == nullptr ? "new" : "old") << name;
    }
    const DWORD przez2 = ::GetFileAttributesW((folder / "przez2.txt").c_str());
    EXPECT_NE(przez2 & FILE_ATTRIBUTE_READONLY, 0u);
    ::SetFileAttributesW((folder / "przez2.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// Waits until `run` has made its record in `folder`, or has ended; true if the record was seen.
bool waitForItsRecord(const std::filesystem::path& folder, HANDLE run) {
  while (::WaitForSingleObject(run, 0) == WAIT_TIMEOUT) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() == ".record") return true;
    }
  }
  return false;
}

// A run killed at any moment (TerminateProcess, as Task Manager ends a program) leaves what the
// next run, even one that fails, makes into one whole set with nothing else beside it. Half the
// kills come a set time after the start, half a set time after the run made its record, so that
// some land while it writes and places whatever the speed of the machine.
TEST(ProgramKills, ARunKilledAtAnyMomentIsFinishedOrUndoneByTheNextRun) {
  const std::string new_set = resultOf(100000, "1000") + "|" + resultOf(100000, "1000") + "|" +
                              testing_support::maxminText("0", "0") + "|";
  int old_sets = 0, new_sets = 0, recovered = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    ScratchFolder folder;
    writeOldResults(folder);
    writeFile(folder / "list.txt", listOf(100000, "1000"));
    const std::string list = testing_support::quoted((folder / "list.txt").string());
    const std::string out = testing_support::quoted(folder.path().string());
    const intptr_t run =
        _spawnl(_P_NOWAIT, testing_support::kProgram.string().c_str(), "klasyfikator", "-a", "-i",
                list.c_str(), "-o", out.c_str(), nullptr);
    ASSERT_NE(run, -1);
    const auto handle = reinterpret_cast<HANDLE>(run);
    if (attempt % 2 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 5));
    } else if (waitForItsRecord(folder.path(), handle)) {
      std::this_thread::sleep_for(std::chrono::microseconds((attempt / 2) * 500));
    }
    ::TerminateProcess(handle, 9);
    int status = 0;
    _cwait(&status, run, 0);
    const Invocation next = runProgram(folder, "-i missing.txt");
    EXPECT_EQ(next.status, 1);
    std::string set;
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      set += readFile(folder / name) + "|";
    }
    EXPECT_TRUE(set == "old|old|old|" || set == new_set) << attempt << ": " << next.err;
    old_sets += set == "old|old|old|" ? 1 : 0;
    new_sets += set == new_set ? 1 : 0;
    recovered += next.err.find(": note: ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(folder.listing(), "list.txt maxmin.txt przez2.txt przez8.txt ") << next.err;
  }
  EXPECT_GT(recovered, 0);
  std::cout << old_sets << " old sets, " << new_sets << " new sets; the next run cleaned up after "
            << recovered << " killed runs\n";
}

}  // namespace
