#include "classification/input_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classification/list_text.hpp"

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

}  // namespace
