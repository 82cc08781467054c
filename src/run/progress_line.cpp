/*
 * Keeps one status line on a terminal current by returning to its start and writing over it.
 * update() waits for next_, builds the line with text() and keeps in shown_width_ how many columns
 * need blanking, which makeWay() and erase() rely on. The text that blanks the line is also lent
 * to interrupt_cleanup, so it must be renewed whenever the width changes.
 */
#include "run/progress_line.hpp"

#include "results/interrupt_cleanup.hpp"
#include "text/display_text.hpp"
#include "text/translation.hpp"

ProgressLine::ProgressLine(std::ostream* terminal, std::optional<std::uint64_t> list_size,
                           Clock now)
    : terminal_(terminal), list_size_(list_size), now_(std::move(now)) {
  if (terminal_ == nullptr) return;
  start_ = now_();
  next_ = start_ + kQuietStart;
}

void ProgressLine::update(std::uint64_t bytes_read, std::uint64_t numerals) {
  if (terminal_ == nullptr) return;
  const auto now = now_();
  if (now < next_) return;
  // Counted from now, not from the old next_, so a late update is not followed by a burst of them.
  next_ = now + kInterval;
  const std::string line = "klasyfikator: " + text(bytes_read, numerals, now - start_);
  const std::size_t width = characterCount(line);
  // Spaces over what a longer line before it left.
  *terminal_ << '\r' << line << std::string(shown_width_ > width ? shown_width_ - width : 0, ' ')
             << std::flush;
  // The width in characters never shrinks while the line stands, so erasure() covers the longest
  // text written.
  shown_width_ = std::max(shown_width_, width);
  interrupt_cleanup::eraseOnInterrupt(erasure());  // a Ctrl-C takes it off too
}

void ProgressLine::makeWay() {
  if (terminal_ != nullptr && shown_width_ > 0) {
    *terminal_ << erasure() << std::flush;
    // With the line gone, an interrupt must not blank whatever message follows.
    interrupt_cleanup::eraseOnInterrupt("");
    shown_width_ = 0;
    next_ = now_();  // back as soon as there is more to tell
  }
}

void ProgressLine::erase() {
  makeWay();
  terminal_ = nullptr;
}

std::string ProgressLine::erasure() const {
  std::string spaces(shown_width_ + 2, ' ');  // between two carriage returns
  spaces.front() = '\r';
  spaces.back() = '\r';
  return spaces;
}

std::string ProgressLine::text(std::uint64_t bytes_read, std::uint64_t numerals,
                               std::chrono::steady_clock::duration elapsed) const {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  // At least 1, as the rate divides by it.
  const auto milliseconds = std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  const std::string rate =
      std::to_string(bytes_read * 1000 / static_cast<std::uint64_t>(milliseconds) / kMiB);
  const std::string read = std::to_string(bytes_read / kMiB);
  if (list_size_ && *list_size_ > 0) {
    const std::uint64_t percent = std::min<std::uint64_t>(100, bytes_read * 100 / *list_size_);
    // The size is rounded up, so a list of 100 bytes reads as 1 MiB, not 0.
    return filled(_("read %s of %s MiB (%s%%), %s numerals classified, %s MiB/s"),
                  {read, std::to_string((*list_size_ + kMiB - 1) / kMiB), std::to_string(percent),
                   std::to_string(numerals), rate});
  }
  return filled(_("read %s MiB, %s numerals classified, %s MiB/s"),
                {read, std::to_string(numerals), rate});
}
