/*
 * Exercises BufferedWriter against an in-memory sink and one that throws on a chosen write. Small
 * capacities push bytes through to the sink early, while 64 holds short texts back until finish(),
 * so both routes through write() and truncate() are run. Expectations on the sink come after
 * finish(), except where a test looks at what has been passed on so far.
 */
#include "classification/buffered_writer.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memory_streams.hpp"
#include "platform/platform.hpp"

namespace {

// A sink that fails on its `fail_at`th write.
class FailingSink final : public ByteSink {
 public:
  explicit FailingSink(int fail_at) : fail_at_(fail_at) {}
  void write(std::string_view) override {
    if (++writes_ == fail_at_) throw FileError("out.txt", "No space left on device");
  }
  void truncate(std::uint64_t) override {}

 private:
  int fail_at_;
  int writes_ = 0;
};

TEST(BufferedWriter, PassesEverythingOnInOrderWhateverTheSizes) {
  for (const std::size_t capacity : {1, 2, 5, 64}) {
    StringSink sink;
    std::string expected;
    {
      BufferedWriter writer(sink, capacity);
      for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 12, so empty writes occur, and some pieces exceed the capacities
        // 1, 2 and 5 and bypass the buffer.
        const std::string piece(static_cast<std::size_t>(i % 13), static_cast<char>('a' + i % 26));
        writer.write(piece);
        writer.write(platform::kLineEnd);
        expected += piece + std::string(platform::kLineEnd);
      }
      writer.finish();
    }
    EXPECT_EQ(sink.bytes(), expected) << capacity;
  }
}

TEST(BufferedWriter, ReportsAFailedSinkOnFinish) {
  FailingSink sink(1);
  BufferedWriter writer(sink, 64);
  writer.write("short");
  EXPECT_THROW(writer.finish(), FileError);
}

TEST(BufferedWriter, ReportsAFailedSinkOnALaterWrite) {
  FailingSink sink(1);
  BufferedWriter writer(sink, 4);
  EXPECT_THROW(
      {
        for (int i = 0; i < 10; ++i) writer.write("12");
      },
      FileError);
}

TEST(BufferedWriter, DropsWhatIsNotFinished) {
  StringSink sink;
  {
    BufferedWriter writer(sink, 64);
    writer.write("abandoned");
  }
  EXPECT_EQ(sink.bytes(), "");
}

TEST(BufferedWriter, AppendsWhatIsWrittenStraightIntoItsSpaceUpToTheCommittedEnd) {
  StringSink sink;
  BufferedWriter writer(sink, 16);
  writer.write("ab");
  char* at = writer.space(10);  // room enough: nothing passed on yet
  EXPECT_EQ(sink.bytes(), "");
  EXPECT_EQ(writer.room(), 14u);
  std::memcpy(at, "cdefXXXX", 8);  // scratch past the end committed is not appended
  writer.commit(at + 4);
  EXPECT_EQ(writer.written(), 6u);
  // Six of 16 bytes are used, leaving 10, fewer than the 12 wanted.
  at = writer.space(12);  // too little room: what was appended goes first
  EXPECT_EQ(sink.bytes(), "abcdef");
  EXPECT_EQ(writer.room(), 16u);
  std::memcpy(at, "gh", 2);
  writer.commit(at + 2);
  writer.write("i");
  writer.finish();
  EXPECT_EQ(sink.bytes(), "abcdefghi");
  EXPECT_EQ(writer.written(), 9u);
}

TEST(BufferedWriter, TruncatesWhatIsBufferedAndWhatTheSinkHas) {
  // With capacity 4, "keep" and the 35 bytes after it have reached the sink, so truncate(4) must
  // cut the sink; with 64, all 39 are still buffered and only the used count drops to 4.
  for (const std::size_t capacity : {4, 64}) {
    StringSink sink;
    BufferedWriter writer(sink, capacity);
    writer.write("keep");
    const std::uint64_t mark = writer.written();
    writer.write("dropped, and longer than the buffer");
    writer.truncate(mark);
    writer.write("+");
    writer.write("");
    EXPECT_EQ(writer.written(), 5u);
    writer.finish();
    EXPECT_EQ(sink.bytes(), "keep+") << capacity;
  }
}

}  // namespace
