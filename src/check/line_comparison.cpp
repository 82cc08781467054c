#include "check/line_comparison.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kReadSize = std::size_t{1} << 16;

std::uint64_t mixed(std::uint64_t state, std::uint64_t word) {
  return (std::rotl(state, 23) ^ word) * 0x9e3779b97f4a7c15;
}

// Returns how many bytes at the start of `a` and `b` are the same: whole blocks compared by
// memcmp, then the block where they part byte by byte.
std::size_t commonPrefixLength(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 64;
  const std::size_t size = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at + kBlock <= size && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) {
    at += kBlock;
  }
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

void LineBuilder::add(std::string_view bytes) {
  LineExcerpt& excerpt = excerpt_;
  const std::size_t to_head = std::min(bytes.size(), LineExcerpt::kKept - excerpt.head.size());
  excerpt.head.append(bytes.substr(0, to_head));
  const std::string_view after_head = bytes.substr(to_head);
  if (after_head.size() >= LineExcerpt::kKept) {
    excerpt.tail.assign(after_head.substr(after_head.size() - LineExcerpt::kKept));
  } else {
    excerpt.tail.append(after_head);
    if (excerpt.tail.size() > LineExcerpt::kKept) {
      excerpt.tail.erase(0, excerpt.tail.size() - LineExcerpt::kKept);
    }
  }
  excerpt.length += bytes.size();
  // The fingerprint takes the line's bytes a word at a time, each word's first byte lowest,
  // whatever the pieces it came in.
  std::size_t at = 0;
  for (; filled_ != 0 && at < bytes.size(); ++at) {
    word_ |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * filled_);
    if (++filled_ == 8) {
      state_ = mixed(state_, word_);
      word_ = 0;
      filled_ = 0;
    }
  }
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    state_ = mixed(state_, word);
  }
  for (; at < bytes.size(); ++at) {
    word_ |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * filled_++);
  }
}

LineRecord LineBuilder::take(bool line_end) {
  std::uint64_t fingerprint = mixed(mixed(state_, word_), excerpt_.length);
  fingerprint ^= fingerprint >> 29;
  LineRecord record{fingerprint, std::move(excerpt_)};
  record.excerpt.line_end = line_end;
  *this = LineBuilder();
  return record;
}

LineComparison::LineComparison(ByteSource& found, bool exact, Matching matching)
    : source_(found), normaliser_(exact), matching_(matching), raw_(new char[kReadSize]) {}

// Reads the next bytes of the file into found_text_, in the compared form; returns false when
// none are left.
bool LineComparison::readFound() {
  found_text_ = {};
  found_at_ = 0;
  while (found_text_.empty() && !found_ended_) {
    const std::size_t count = source_.read(raw_.get(), kReadSize);
    if (count == 0) {
      normalised_.clear();
      normaliser_.finish(normalised_);
      found_text_ = normalised_;
      found_ended_ = true;
    } else {
      found_text_ = normaliser_.normalised(std::string_view(raw_.get(), count), normalised_);
    }
  }
  return !found_text_.empty();
}

void LineComparison::compare(std::string_view expected) {
  if (result_.not_text) return;
  while (in_step_ && !expected.empty()) {
    if (found_at_ == found_text_.size() && !readFound()) {
      leaveStep(expected, {});
      return;
    }
    const std::string_view found = found_text_.substr(found_at_);
    const std::size_t same = commonPrefixLength(expected, found);
    passInStep(expected.substr(0, same));
    found_at_ += same;
    expected.remove_prefix(same);
    if (same < found.size() && !expected.empty()) {
      leaveStep(expected, found.substr(same));
      return;
    }
  }
  if (!in_step_) addExpected(expected);
}

// Counts the lines of `same`, bytes that both texts hold in step, and keeps the one left open.
void LineComparison::passInStep(std::string_view same) {
  const auto line_ends = static_cast<std::uint64_t>(std::count(same.begin(), same.end(), '\n'));
  if (line_ends > 0) {
    common_lines_ += line_ends;
    line_ = LineBuilder();
    same.remove_prefix(same.rfind('\n') + 1);
  }
  line_.add(same);
}

// The texts part: `expected` and `found` are the rest of what each has given.
void LineComparison::leaveStep(std::string_view expected, std::string_view found) {
  in_step_ = false;
  expected_line_ = line_;
  found_line_ = line_;
  found_at_ = found_text_.size();
  addFound(found);
  addExpected(expected);
}

void LineComparison::addExpected(std::string_view bytes) {
  while (!bytes.empty() && !result_.not_text) {
    const std::size_t end = bytes.find('\n');
    expected_line_.add(bytes.substr(0, end));
    if (end == std::string_view::npos) return;
    expected_lines_.push_back(expected_line_.take());
    bytes.remove_prefix(end + 1);
    if (expected_lines_.size() >= kWindow) resolve(false);
  }
}

void LineComparison::addFound(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) {  // no text: nothing more is read
    result_.not_text = true;
    found_ended_ = true;
    return;
  }
  for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
    found_line_.add(bytes.substr(0, end));
    found_lines_.push_back(found_line_.take());
    bytes.remove_prefix(end + 1);
  }
  found_line_.add(bytes);
}

void LineComparison::readFoundLines() {
  const std::size_t had = found_lines_.size();
  while (found_lines_.size() == had && !found_ended_) {
    if (found_at_ == found_text_.size() && !readFound()) {
      endFoundText();
      return;
    }
    addFound(found_text_.substr(found_at_));
    found_at_ = found_text_.size();
  }
}

// Keeps the last line of the file, when it has no line end (only an exact check leaves it so).
void LineComparison::endFoundText() {
  if (found_line_.hasBytes() && !result_.not_text) found_lines_.push_back(found_line_.take(false));
}

// Matches the lines of both texts held so far, as far as they can be told apart; at the
// expected text's end, all of them.
void LineComparison::resolve(bool expected_ended) {
  while (!result_.not_text) {
    while (found_lines_.size() < kWindow && !found_ended_) readFoundLines();
    popCommonLines();
    if (result_.not_text) return;
    if (!expected_ended && expected_lines_.size() < kWindow) return;
    if (expected_lines_.empty()) {  // so the expected text has ended
      countExtraLines();
      if (found_ended_ && found_lines_.empty()) return;
      continue;
    }
    matchWindow(expected_ended);
  }
}

void LineComparison::popCommonLines() {
  for (;;) {
    if (found_lines_.empty() && !found_ended_) readFoundLines();
    if (expected_lines_.empty() || found_lines_.empty()) return;
    if (!(expected_lines_.front() == found_lines_.front())) return;
    if (!result_.first) ++common_lines_;
    expected_lines_.pop_front();
    found_lines_.pop_front();
  }
}

// Matches the lines held of both texts as diff does, by their longest common subsequence in the
// window, and counts the hunks between the matches: up to a match past the first half of each
// window where more lines may follow, to the end where none can.
void LineComparison::matchWindow(bool expected_ended) {
  const std::size_t e_size = std::min(expected_lines_.size(), kWindow);
  const std::size_t f_size = std::min(found_lines_.size(), kWindow);
  if (e_size == 0 || f_size == 0) return countHunk(e_size, f_size);
  if (matching_ == Matching::kByNumber) return countHunk(1, 1);
  // common_[i * width + j]: how many lines the longest common subsequence of the expected lines
  // from i on and the found lines from j on holds.
  const std::size_t width = f_size + 1;
  common_.assign((e_size + 1) * width, 0);
  const auto common = [&](std::size_t i, std::size_t j) { return common_[i * width + j]; };
  for (std::size_t i = e_size; i-- > 0;) {
    for (std::size_t j = f_size; j-- > 0;) {
      common_[i * width + j] = expected_lines_[i] == found_lines_[j]
                                   ? static_cast<std::uint16_t>(common(i + 1, j + 1) + 1)
                                   : std::max(common(i + 1, j), common(i, j + 1));
    }
  }
  const bool e_whole = expected_ended && expected_lines_.size() <= kWindow;
  const bool f_whole = found_ended_ && found_lines_.size() <= kWindow;
  struct Step {
    std::size_t missing = 0, extra = 0, common = 0;  // a hunk, then the lines that agree
  };
  std::vector<Step> steps(1);
  std::size_t i = 0, j = 0;
  while (i < e_size || j < f_size) {
    if (i < e_size && j < f_size && expected_lines_[i] == found_lines_[j]) {  // always best kept
      ++steps.back().common;
      ++i, ++j;
      const bool past_half = (!e_whole && i >= e_size / 2) || (!f_whole && j >= f_size / 2);
      if (past_half) break;
      continue;
    }
    if (steps.back().common > 0) steps.emplace_back();
    if (j == f_size || (i < e_size && common(i + 1, j) >= common(i, j + 1))) {
      ++steps.back().missing, ++i;
    } else {
      ++steps.back().extra, ++j;
    }
  }
  for (const Step& step : steps) {
    if (step.missing + step.extra > 0) countHunk(step.missing, step.extra);
    for (std::size_t k = 0; k < step.common; ++k) {
      expected_lines_.pop_front();
      found_lines_.pop_front();
    }
  }
}

void LineComparison::countHunk(std::size_t expected, std::size_t found) {
  if (!result_.first) {
    FirstDifference first;
    first.line = common_lines_ + 1;
    first.kind = expected == 0 ? FirstDifference::Kind::kExtra
                 : found == 0  ? FirstDifference::Kind::kMissing
                               : FirstDifference::Kind::kChanged;
    if (expected > 0) first.expected = expected_lines_.front().excerpt;
    if (found > 0) first.found = found_lines_.front().excerpt;
    result_.first = first;
  }
  const std::size_t changed = std::min(expected, found);
  result_.lines.changed += changed;
  result_.lines.missing += expected - changed;
  result_.lines.extra += found - changed;
  expected_lines_.erase(expected_lines_.begin(), expected_lines_.begin() + expected);
  found_lines_.erase(found_lines_.begin(), found_lines_.begin() + found);
}

// The expected text has ended: the found lines held are extra, but for empty ones at the end.
void LineComparison::countExtraLines() {
  while (!found_lines_.empty()) {
    if (found_lines_.front().excerpt.length == 0) {
      ++blank_lines_held_;
      found_lines_.pop_front();
      continue;
    }
    const std::uint64_t blank = blank_lines_held_;
    blank_lines_held_ = 0;
    if (blank > 0) {
      found_lines_.push_front(LineRecord());  // the first of them, as the first difference
      countHunk(0, 1);
      result_.lines.extra += blank - 1;
    }
    countHunk(0, 1);
  }
}

Comparison LineComparison::finish() {
  if (in_step_) {
    if (found_at_ == found_text_.size()) readFound();
    if (found_at_ < found_text_.size()) leaveStep({}, found_text_.substr(found_at_));
  }
  if (!in_step_) {
    if (expected_line_.hasBytes()) expected_lines_.push_back(expected_line_.take(false));
    if (found_ended_) endFoundText();
    resolve(true);
  }
  result_.found = normaliser_.traits();
  result_.found.blank_last_lines = blank_lines_held_ > 0;
  return result_;
}
