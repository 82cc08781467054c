/*
 * Checks what a ListText gives for lists held in memory: the UTF-8 text of a marked UTF-16 list,
 * the unchanged bytes of other lists, and the notice taken of UTF-16 without its mark. One helper
 * builds UTF-16 bytes from code points, the other drains a ListText through a buffer of a chosen
 * size. Running one list with several buffer sizes shows that the text doesn't depend on where a
 * read ends.
 */
#include "classification/list_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_streams.hpp"

namespace {

// `text`, whose code points are given, as UTF-16 with a byte-order mark.
std::string utf16(const std::vector<std::uint32_t>& code_points, bool little_endian) {
  std::vector<std::uint32_t> units;
  for (const std::uint32_t point : code_points) {
    if (point < 0x10000) {
      // A lone surrogate such as 0xD800 passes here as one unit, which lets the cases build
      // malformed lists.
      units.push_back(point);
    } else {
      // U+1F600 leaves 0xF600 after the subtraction: its upper ten bits, 0x3D, give 0xD83D, and
      // its lower ten, 0x200, give 0xDE00.
      units.push_back(0xD800 + ((point - 0x10000) >> 10));
      units.push_back(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  std::string bytes = little_endian ? "\xff\xfe" : "\xfe\xff";
  for (const std::uint32_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

// Reads all of `bytes` through a ListText, `capacity` bytes at a time at most.
std::string readThrough(const std::string& bytes, std::size_t capacity) {
  StringSource source(bytes);
  ListText text(source);
  std::string read;
  std::string buffer(capacity, '\0');
  // Only a count of 0 ends the list; a short read does not. Just `count` bytes are kept, as the
  // rest of the buffer may be left from an earlier read.
  for (std::size_t count; (count = text.read(buffer.data(), capacity)) != 0;) {
    read.append(buffer, 0, count);
  }
  return read;
}

TEST(ListText, ReadsAUtf16ListAsItsUtf8Text) {
  const struct {
    std::vector<std::uint32_t> code_points;
    std::string utf8;
  } cases[] = {
      {{'1', '0', ' ', '1', '1', '\r', '\n', '1', '0', '0', '0', '\r', '\n'}, "10 11\r\n1000\r\n"},
      {{'1', 0x105, '0', '\t', 0x142},
       "1\xc4\x85"
       "0\t\xc5\x82"},  // ą, ł
      {{'0', 0x1F600, '1'},
       "0\xf0\x9f\x98\x80"
       "1"},  // a pair of surrogates
      {{0x20AC, 0x7FF, 0x800, 0xFFFF}, "\xe2\x82\xac\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {{'1', 0xDC00, '0'},
       "1\xef\xbf\xbd"
       "0"},  // a low surrogate alone
      {{'1', 0xD800, '0'},
       "1\xef\xbf\xbd"
       "0"},                             // a high surrogate alone
      {{'1', 0xD800}, "1\xef\xbf\xbd"},  // ... at the end
      {{}, ""},
  };
  for (const auto& c : cases) {
    for (const bool little : {true, false}) {
      // Capacities 1 to 3 are below the four UTF-8 bytes of U+1F600, so one code point has to be
      // handed out over several reads.
      for (const std::size_t capacity : {1u, 2u, 3u, 7u, 100000u}) {
        EXPECT_EQ(readThrough(utf16(c.code_points, little), capacity), c.utf8)
            << c.utf8 << (little ? " LE " : " BE ") << capacity;
      }
    }
  }
  // The length is given because the bytes include a NUL, and the literal is split so that the
  // digit after "\0" doesn't join the octal escape.
  const std::string odd_byte(
      "\xff\xfe"
      "1\0"
      "0",
      5);
  EXPECT_EQ(readThrough(odd_byte, 5), "1\xef\xbf\xbd");  // "0" is half a unit
}

TEST(ListText, ReadsAUtf16ListLongerThanItsFirstLookAsAWhole) {
  std::vector<std::uint32_t> code_points;
  std::string utf8;
  // Each round is 8 bytes of UTF-16, so the list runs far past the 64 bytes first looked at; it is
  // 5 bytes of text, so reads of 7 end at shifting places within a round.
  for (int i = 0; i < 100; ++i) {
    code_points.insert(code_points.end(), {'1', 0x105, '0', '\n'});
    utf8 +=
        "1\xc4\x85"
        "0\n";
  }
  for (const bool little : {true, false}) {
    EXPECT_EQ(readThrough(utf16(code_points, little), 7), utf8) << little;
  }
}

TEST(ListText, NoticesAListThatLooksLikeUtf16WithoutItsMark) {
  const auto without_mark = [](const std::string& list, bool little) {
    std::vector<std::uint32_t> code_points(list.begin(), list.end());
    return utf16(code_points, little).substr(2);
  };
  const struct {
    std::string what;
    std::string list;
    bool looks_like_utf16;
  } cases[] = {
      {"UTF-16LE without a mark", without_mark("1\r\n10\r\n", true), true},
      {"UTF-16BE without a mark", without_mark("1\r\n10\r\n", false), true},
      {"long, judged by its start", without_mark(std::string(100, '1'), true) + "\n", true},
      {"with its mark: read as text", utf16({'1', '\n', '0'}, true), false},
      {"ASCII", "101 110\n", false},
      {"too short to tell", std::string("1\0", 2), false},
      {"a NUL or two among the digits",
       std::string("1\0"
                   "0\0"
                   "1\0"
                   "0"
                   "0",
                   9),
       false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    StringSource source(c.list);
    ListText text(source);
    // The answer stays false until something is read, and one small read is enough to settle it.
    char buffer[4];
    text.read(buffer, sizeof buffer);
    EXPECT_EQ(text.looksLikeUtf16WithoutMark(), c.looks_like_utf16) << c.what;
  }
}

TEST(ListText, PassesEveryOtherListAsItIs) {
  // Longer than the largest capacity below, so it can't pass in a single read.
  const std::string long_list = std::string(200000, '1') + " 0\n";
  for (const std::string& list :
       {std::string(""), std::string("1"), std::string("\xff"), std::string("\xfe"),
        std::string("\xef\xbb\xbf"
                    "10 1"),
        std::string("\xff\xff"
                    "10"),
        std::string("1\0 0", 4), long_list}) {
    for (const std::size_t capacity : {1u, 3u, 65536u}) {
      EXPECT_EQ(readThrough(list, capacity), list) << capacity;
    }
  }
}

}  // namespace
