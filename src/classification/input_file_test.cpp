#include "classification/input_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classification/list_text.hpp"
#include "test_support.hpp"

namespace {

// A terminal that a user types a list at: lines, Ctrl-D, and then more lines.
class Terminal final : public platform::FileSystemWrapper {
 public:
  explicit Terminal(std::vector<std::string> typed)
      : FileSystemWrapper(platform::systemFileSystem()), typed_(std::move(typed)) {}

  platform::Descriptor openForReading(const std::filesystem::path&) override { return kTerminal; }
  long readSome(platform::Descriptor, char* buffer, std::size_t capacity) override {
    if (asked_ == typed_.size()) return 0;
    const std::string& line = typed_[asked_++];
    const std::size_t count = std::min(capacity, line.size());
    line.copy(buffer, count);
    return static_cast<long>(count);
  }
  bool close(platform::Descriptor) override { return true; }

  std::size_t asked() const { return asked_; }

 private:
  static constexpr platform::Descriptor kTerminal = 1000;
  std::vector<std::string> typed_;
  std::size_t asked_ = 0;
};

TEST(InputFile, EndsAtTheFirstEndOfInputAsCatDoes) {
  Terminal terminal({"101 ", "110\n", "", "111\n", ""});
  InputFile list("typed", terminal);
  ListText text(list);
  std::string read;
  char buffer[64];
  for (int call = 0; call < 4; ++call) {
    read.append(buffer, text.read(buffer, sizeof buffer));
  }
  EXPECT_EQ(read, "101 110\n");
  EXPECT_EQ(terminal.asked(), 3u);  // never after the Ctrl-D
}

// Reads all that `source` gives from where it is.
std::string readAll(ByteSource& source) {
  std::string read;
  char buffer[4];
  for (std::size_t count; (count = source.read(buffer, sizeof buffer)) != 0;) {
    read.append(buffer, count);
  }
  return read;
}

// A list that is a file gives its bytes again from any offset, through its text when that is
// UTF-8; a terminal's, a pipe's or a UTF-16 list's are given once. How far the list was read is
// the furthest it went.
TEST(InputFile, IsReadAgainWhereItIsAFileOfText) {
  testing_support::ScratchFolder folder;
  testing_support::writeFile(folder / "list.txt", "0123456789");
  testing_support::writeFile(folder / "utf16.txt", std::string("\xff\xfe"
                                                               "1\0"
                                                               "0\0",
                                                               6));
  {
    InputFile list((folder / "list.txt").string());
    ListText text(list);
    EXPECT_EQ(readAll(text), "0123456789");
    ASSERT_TRUE(text.rewindTo(3));
    EXPECT_EQ(list.bytesRead(), 10u);  // as far as it went, not where it reads next
    EXPECT_EQ(readAll(text), "3456789");
    EXPECT_EQ(list.bytesRead(), 10u);
  }
  {
    InputFile list((folder / "utf16.txt").string());
    ListText text(list);
    EXPECT_EQ(readAll(text), "10");
    EXPECT_FALSE(text.rewindTo(2));
  }
  Terminal terminal({"101 ", ""});
  InputFile typed("typed", terminal);
  EXPECT_EQ(readAll(typed), "101 ");
  EXPECT_FALSE(typed.rewindTo(0));
}

TEST(InputFile, TellsOfAFailureToGoBack) {
  struct WithoutSeeking final : platform::FileSystemWrapper {
    WithoutSeeking() : FileSystemWrapper(platform::systemFileSystem()) {}
    bool seekTo(platform::Descriptor, std::uint64_t) override {
      errno = EIO;
      return false;
    }
  } files;
  testing_support::ScratchFolder folder;
  testing_support::writeFile(folder / "list.txt", "0 1");
  InputFile list((folder / "list.txt").string(), files);
  EXPECT_THROW(list.rewindTo(0), FileError);
}

}  // namespace
