// The line that tells, on a terminal, how far a long run has come: as dd's status=progress and
// pv do, rewritten in place, and gone before any other message, or when a Ctrl-C ends the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // How long a run goes on before the line shows, and how often it changes at most.
  static constexpr std::chrono::milliseconds kQuietStart{2000};
  static constexpr std::chrono::milliseconds kInterval{250};

  // A line written to `terminal`, which must outlive it (null: none, as when standard error is
  // not a terminal or the run is quiet), for a list of `list_size` bytes (absent for a pipe).
  // `now` gives the time; the run starts at its first answer.
  ProgressLine(std::ostream* terminal, std::optional<std::uint64_t> list_size,
               Clock now = std::chrono::steady_clock::now);
  ~ProgressLine() { erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Tells that `bytes_read` bytes of the list are read and `numerals` classified: shows the line
  // once the run has gone on for kQuietStart, anew at most every kInterval.
  void update(std::uint64_t bytes_read, std::uint64_t numerals);

  // Takes the line off the terminal, if it is shown, so that a message can take its place; it
  // shows again at the next update().
  void makeWay();

  // Takes the line off the terminal, if it is shown; it shows no more.
  void erase();

 private:
  std::string text(std::uint64_t bytes_read, std::uint64_t numerals,
                   std::chrono::steady_clock::duration elapsed) const;
  // What takes the line off the terminal.
  std::string erasure() const;

  std::ostream* terminal_;
  std::optional<std::uint64_t> list_size_;
  Clock now_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;  // when the line may next change
  std::size_t shown_width_ = 0;                 // of the line on the terminal; 0: none
};
