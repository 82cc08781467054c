/*
 * Exercises BufferedWriter against a sink that keeps its bytes and one that throws on a chosen
 * write. Most tests repeat the same writes with several capacities, since the capacity decides
 * whether a piece is buffered, forces the buffer out or goes straight to the sink, and the
 * resulting bytes must not depend on that.
 */
#include "buffered_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "memory_streams.hpp"

namespace {

// A sink that fails on its `fail_at`th write.
class FailingSink final : public ByteSink {
 public:
  explicit FailingSink(int fail_at) : fail_at_(fail_at) {}
  void write(std::string_view) override {
    // Writes count from 1, so `fail_at` 1 fails the first one; the others discard their bytes.
    if (++writes_ == fail_at_) throw FileError("out.txt", "No space left on device");
  }
  void truncate(std::uint64_t) override {}

 private:
  int fail_at_;
  int writes_ = 0;
};

TEST(BufferedWriter, PassesEverythingOnInOrderWhateverTheSizes) {
  // Pieces are 0 to 12 bytes long, so the small capacities send many of them around the buffer,
  // while 64 gathers several.
  for (const std::size_t capacity : {1, 2, 5, 64}) {
    StringSink sink;
    std::string expected;
    {
      BufferedWriter writer(sink, capacity);
      for (int i = 0; i < 200; ++i) {
        const std::string piece(static_cast<std::size_t>(i % 13), static_cast<char>('a' + i % 26));
        writer.write(piece);
        writer.writeLine(piece);
        expected += piece + piece + std::string(platform::kLineEnd);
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
  // Two pieces fill the 4 bytes; the third forces the buffer out, and the exception comes from
  // that write().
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

TEST(BufferedWriter, WritesALineWhenKeptWhicheverWayItIsCopied) {
  const std::string padding(BufferedWriter::kQuickCopy, 'p');
  const std::size_t quick = BufferedWriter::kQuickCopy;
  const std::string lines[] = {"", "1", std::string(quick - 1, '1'), std::string(quick, '0'),
                               std::string(200, '1')};
  // A quick copy needs room for kQuickCopy bytes plus the line and its end: 8 never has it, 70 has
  // it only for the shortest lines while the buffer is nearly empty, and 4096 has it for every
  // line below kQuickCopy.
  for (const std::size_t capacity : {8, 70, 4096}) {
    StringSink sink;
    std::string expected;
    {
      BufferedWriter writer(sink, capacity);
      for (int round = 0; round < 3; ++round) {
        for (const auto& line : lines) {
          const std::string readable = line + padding;  // kQuickCopy bytes readable past it
          for (const bool keep : {true, false}) {
            for (const bool padded : {true, false}) {
              // The bytes are readable either way; passing false just forces the ordinary copy.
              writer.writeLineWhen(keep, std::string_view(readable.data(), line.size()), padded);
              if (keep) expected += line + std::string(platform::kLineEnd);
            }
          }
        }
      }
      writer.finish();
    }
    EXPECT_EQ(sink.bytes(), expected) << capacity;
  }
}

TEST(BufferedWriter, TruncatesWhatIsBufferedAndWhatTheSinkHas) {
  // With 4, "keep" fills the buffer and the long piece reaches the sink; with 64, both are still
  // buffered at the truncation.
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
