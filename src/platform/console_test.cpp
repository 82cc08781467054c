/*
 * Checks the console code without a real console: a lambda stands in for the writer of wide text,
 * string streams for the user's input and the messages, and hand-made ConsoleFacts for the way the
 * program was started. The conversion and the window rules are tested as tables of cases, each
 * failure naming its case. The buffer is tested through a std::ostream, so that its flushes and
 * error state take part too.
 */
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Utf16FromUtf8, ConvertsEveryLengthOfSequenceAndReplacesWhatIsNotUtf8) {
  // A bad sequence gives one U+FFFD for each of its bytes, not one for the whole, since the
  // conversion moves on a single byte after each failure: the three bytes of the surrogate give
  // three. Some literals are split because a hex escape takes in every hex digit after it, such as
  // the "a" of "a2_".
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"Dane \xc4\x85\xc4\x99\xc5\x9b\\z\xc5\x82"
       "a2_\xc5\x82\xc3\xb3"
       "d\xc5\xba.txt",
       u"Dane \u0105\u0119\u015b\\z\u0142a2_\u0142\u00f3d\u017a.txt"},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", u"\u20ac \U0001f600"},  // 3 bytes; 4, as a surrogate pair
      {"a\xffz", u"a\ufffdz"},
      {"\xc0\xaf", u"\ufffd\ufffd"},            // an overlong form
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // a surrogate
      {"\xe2\x82", u"\ufffd\ufffd"},            // cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
}

// A stream writing through a ConsoleTextBuffer into `written`, one entry per write.
struct ConsoleStream {
  // The lambda records the text even when it is told to fail, and keeps `this`, so a ConsoleStream
  // must not be copied or moved.
  explicit ConsoleStream(bool fails = false)
      : buffer([this, fails](std::u16string_view text) {
          written.emplace_back(text);
          return !fails;
        }),
        stream(&buffer) {}
  // Declared before the buffer whose writer fills it, and the buffer before the stream that points
  // to it, as members are made in this order.
  std::vector<std::u16string> written;
  ConsoleTextBuffer buffer;
  std::ostream stream;
};

TEST(ConsoleTextBuffer, WritesAtEachFlushAndKeepsACutSequenceForTheNext) {
  ConsoleStream console;
  console.stream << "klasyfikator: z\xc5";
  EXPECT_TRUE(console.written.empty());
  console.stream << std::flush;
  // Completes the c5 held back by the flush before: together they are U+0142, which therefore
  // opens the second entry.
  console.stream << "\x82"
                    "a.txt: No such file\n"
                 << std::flush;
  console.stream << std::flush;  // nothing new: nothing written
  EXPECT_EQ(console.written,
            (std::vector<std::u16string>{u"klasyfikator: z", u"\u0142a.txt: No such file\n"}));
}

TEST(ConsoleTextBuffer, ReportsAFailedWriteAsABadStream) {
  // The writer's false becomes -1 from sync(), which the flush turns into badbit.
  ConsoleStream console(true);
  console.stream << "text" << std::flush;
  EXPECT_TRUE(console.stream.bad());
}

TEST(WindowWaits, OnlyWhenDoubleClickedOrAskedTo) {
  using enum WindowWait;
  // In order: the number of processes on the console, whether input is a console, whether errors
  // go to one, and whether Explorer started the program.
  const platform::ConsoleFacts double_click{1, true, true, true};
  const struct {
    std::string what;
    platform::ConsoleFacts facts;
    WindowWait wait;
    bool asks;
  } cases[] = {
      {"started by a double-click", double_click, kIfDoubleClicked, true},
      {"a console of its own, started by another program (Task Scheduler, a launcher)",
       {1, true, true, false},
       kIfDoubleClicked,
       false},
      {"started from a console", {2, true, true, false}, kIfDoubleClicked, false},
      {"no console", {0, false, false, false}, kIfDoubleClicked, false},
      {"input redirected", {1, false, true, true}, kIfDoubleClicked, false},
      {"messages redirected", {1, true, false, true}, kIfDoubleClicked, false},
      {"double-clicked, told not to wait", double_click, kNever, false},
      {"double-clicked, told to wait", double_click, kAlways, true},
      {"from a console, told to wait", {2, true, true, false}, kAlways, true},
      {"told to wait, input redirected", {2, false, true, false}, kAlways, false},
  };
  for (const auto& c : cases) EXPECT_EQ(windowWaits(c.facts, c.wait), c.asks) << c.what;
}

TEST(WaitForEnter, AsksAndTakesTheAnswersLineAndNoMore) {
  std::istringstream input("\nnext");
  std::ostringstream errors;
  waitForEnter(input, errors);
  EXPECT_EQ(errors.str(), "Press Enter to close this window. ");
  // Only the line end was taken, so "next" is still there to read.
  EXPECT_EQ(input.tellg(), 1);
}

TEST(WindowWait, IsAskedForByTheEnvironmentOrOffWhenQuiet) {
  EXPECT_EQ(windowWait(nullptr, false), WindowWait::kIfDoubleClicked);
  EXPECT_EQ(windowWait(nullptr, true), WindowWait::kNever);
  // Here and in the next check `quiet` alone would give another result, which shows that the
  // environment decides.
  EXPECT_EQ(windowWait("1", true), WindowWait::kAlways);
  EXPECT_EQ(windowWait("0", false), WindowWait::kNever);
  EXPECT_EQ(windowWait("", false), WindowWait::kIfDoubleClicked);
}

}  // namespace
