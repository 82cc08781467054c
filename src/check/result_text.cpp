/*
 * Turns a text's bytes into lines ended by a lone LF and records in traits_ what was taken out.
 * The first bytes wait in start_ until a byte-order mark is found or ruled out; after that, plain
 * runs are passed on while spaces, tabs and CRs are held until a later byte shows whether they end
 * a line. This state lasts between calls, so pieces must come in order, and finish() must come
 * last to settle what is still held.
 */
#include "check/result_text.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

bool isHeld(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns how many of `bytes` come before the first that is held: in blocks of 64 looked at
// without a branch, which the compiler turns into vector compares.
std::size_t plainRunLength(std::string_view bytes) {
  constexpr std::size_t kBlock = 64;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  for (; at + kBlock <= bytes.size(); at += kBlock) {
    unsigned char held = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      const unsigned char c = data[at + i];
      held |= static_cast<unsigned char>((c == '\r') | (c == ' ') | (c == '\t'));
    }
    // Some byte of this block is held, but not which one is known: the loop below finds it, and
    // also covers a last part shorter than a block.
    if (held != 0) break;
  }
  while (at < bytes.size() && !isHeld(bytes[at])) ++at;
  return at;
}

}  // namespace

void TextNormaliser::add(std::string_view bytes, std::string& out) {
  if (exact_) {
    out.append(bytes);
    return;
  }
  if (!started_) {
    const std::size_t taken = std::min(bytes.size(), kByteOrderMark.size() - start_.size());
    start_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    // "\xef\xbb" may still become a mark and waits for the next piece; "1" can't, and goes on at
    // once.
    if (start_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(start_)) return;
    started_ = true;
    traits_.byte_order_mark = start_ == kByteOrderMark;
    const std::string start = std::exchange(start_, {});
    if (!traits_.byte_order_mark) add(start, out);
  }
  while (!bytes.empty()) {
    if ((!held_.empty() || held_more_) && bytes.front() == '\n') {  // the held run ends a line
      endLine(out);
      bytes.remove_prefix(1);
      continue;
    }
    const std::string_view plain = bytes.substr(0, plainRunLength(bytes));
    if (!plain.empty()) {
      if (!held_.empty() || held_more_) {  // a run within a line: a difference, passed on
        out.append(held_);
        held_.clear();
        held_more_ = false;
      }
      out.append(plain);
      traits_.lf_alone = traits_.lf_alone || plain.find('\n') != std::string_view::npos;
      line_open_ = plain.back() != '\n';
      any_line_ = true;
      bytes.remove_prefix(plain.size());
      continue;
    }
    if (held_.size() < kHeldMost) {
      held_.push_back(bytes.front());
    } else {
      held_more_ = true;
    }
    bytes.remove_prefix(1);
  }
}

// The view returned points into `bytes` or `out` and is good only while that stays unchanged. It
// can be empty though `bytes` are not, when all of them were held back, so an empty result doesn't
// mean the text has ended.
std::string_view TextNormaliser::normalised(std::string_view bytes, std::string& out) {
  if (exact_) return bytes;
  if (started_ && held_.empty() && !held_more_ && !bytes.empty() &&
      plainRunLength(bytes) == bytes.size()) {
    traits_.lf_alone = traits_.lf_alone || bytes.find('\n') != std::string_view::npos;
    line_open_ = bytes.back() != '\n';
    any_line_ = true;
    return bytes;
  }
  out.clear();
  add(bytes, out);
  return out;
}

void TextNormaliser::endLine(std::string& out) {
  const bool crlf = !held_.empty() && held_.back() == '\r' && !held_more_;
  (crlf ? traits_.crlf : traits_.lf_alone) = true;
  // The CR of a CR LF is no trailing space: a held "\r" has size 1, not above 1, while " \r" has
  // size 2 and sets the trait.
  if (held_.size() > (crlf ? 1 : 0) || held_more_) traits_.trailing_spaces = true;
  held_.clear();
  held_more_ = false;
  out.push_back('\n');
  line_open_ = false;
  any_line_ = true;
}

void TextNormaliser::finish(std::string& out) {
  if (exact_) return;
  if (!started_) {  // a text shorter than a mark
    // Set before the call, or add() would only gather the same bytes into start_ again.
    started_ = true;
    add(std::exchange(start_, {}), out);
  }
  if (!held_.empty() && held_.back() == '\r') {  // the CR of a CR LF cut short: a line end
    endLine(out);
    traits_.final_line_end = true;
    return;
  }
  if (!held_.empty() || held_more_) traits_.trailing_spaces = true;
  held_.clear();
  held_more_ = false;
  traits_.final_line_end = any_line_ && !line_open_;
  if (line_open_) out.push_back('\n');
  line_open_ = false;
}
