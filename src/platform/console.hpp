// A Windows console as its users meet it: text shown in UTF-16, whatever the console's code
// page, and a window that stays open when the program has it to itself.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

// A stream buffer that takes UTF-8 text and gives it, in UTF-16, to a writer of wide text (on
// Windows, WriteConsoleW): what std::cout and std::cerr write through when they go to a
// console. Each byte that is not part of valid UTF-8 becomes U+FFFD; a sequence cut short at a
// flush waits for the rest.
class ConsoleTextBuffer final : public std::streambuf {
 public:
  // Returns false when the text could not be written.
  using Writer = std::function<bool(std::u16string_view text)>;

  explicit ConsoleTextBuffer(Writer write) : write_(std::move(write)) {}

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  // Gives the writer the text that came since the last flush, but for a cut-short sequence at
  // its end; returns -1 when the writer fails.
  int sync() override;

 private:
  Writer write_;
  std::string pending_;
};

// Returns `utf8` in UTF-16, each byte that is not part of valid UTF-8 as U+FFFD.
std::u16string utf16FromUtf8(std::string_view utf8);

// When the window of a program's console waits for Enter before it closes.
enum class WindowWait {
  kIfDoubleClicked,  // only for a program double-clicked in Explorer, whose window closes with it
  kAlways,           // whenever there is a console to ask on (KLASYFIKATOR_WAIT=1)
  kNever             // (KLASYFIKATOR_WAIT=0, or --quiet)
};

// Returns when to wait, as the environment variable KLASYFIKATOR_WAIT (`asked`: "1" or "0", or
// null when unset) says, and else as `quiet` (--quiet) says.
WindowWait windowWait(const char* asked, bool quiet);

// Returns whether the window waits for Enter before it closes: when `wait` says so and the
// program both reads and writes on a console. A program double-clicked in Explorer has its console
// to itself (`facts.processes` is 1) and was started by Explorer: one started so by Task
// Scheduler, a shortcut to a script or a launcher does not wait.
bool windowWaits(const platform::ConsoleFacts& facts, WindowWait wait);

// Writes "Press Enter to close this window" to `errors` and reads a line from `input`.
void waitForEnter(std::istream& input, std::ostream& errors);
