#include "classification/classifier.hpp"

#include <algorithm>
#include <utility>

#include "numerals/binary_numerals.hpp"
#include "scan/block_scan.hpp"
#include "text/display_text.hpp"

namespace {

bool isBinaryDigit(char c) { return c == '0' || c == '1'; }

// Returns the offset of the first byte of `numeral` that is not a binary digit, or its size.
std::size_t firstOtherByteIn(std::string_view numeral) {
  return static_cast<std::size_t>(std::find_if_not(numeral.begin(), numeral.end(), isBinaryDigit) -
                                  numeral.begin());
}

// How many of some bytes are '0' and how many '1'.
struct DigitCounts {
  std::uint64_t zeros = 0;
  std::uint64_t ones = 0;
};

// Returns the digit counts of `piece`: in runs of 240 bytes counted in bytes, which the compiler
// turns into compares of 16 bytes at once.
DigitCounts digitCountsOf(std::string_view piece) {
  constexpr std::size_t kRun = 240;  // below 256, and a multiple of 16
  DigitCounts counts;
  for (std::size_t at = 0; at < piece.size(); at += kRun) {
    const std::string_view run = piece.substr(at, kRun);
    std::uint8_t zeros = 0, ones = 0;
    for (const char c : run) {
      zeros = static_cast<std::uint8_t>(zeros + (c == '0' ? 1 : 0));
      ones = static_cast<std::uint8_t>(ones + (c == '1' ? 1 : 0));
    }
    counts.zeros += zeros;
    counts.ones += ones;
  }
  return counts;
}

// Notes in `result` the numerals of `stretch` that `finds` tells of, their places counted with
// `scan`.
void noteFinds(Classification& result, const StretchFinds& finds, const Stretch& stretch,
               const BlockScan& scan) {
  const auto text = [&](const NoteworthyNumeral& numeral) {
    return stretch.bytes.substr(numeral.start, numeral.length);
  };
  if (finds.smallest.found) {
    result.smallest = {finds.smallest.position, NumeralExcerpt::of(text(finds.smallest))};
  }
  if (finds.largest.found) {
    result.largest = {finds.largest.position, NumeralExcerpt::of(text(finds.largest))};
  }
  for (std::size_t i = 0; i < finds.holding_other_count; ++i) {
    const NoteworthyNumeral& numeral = finds.holding_other_bytes[i];
    const std::size_t at = numeral.start + firstOtherByteIn(text(numeral));
    result.first_other_bytes.push_back({std::string(characterAt(text(numeral), at - numeral.start)),
                                        numeral.position, placeWithin(stretch, at, scan)});
  }
}

// Classifies the numerals of `stretch` in one go, at most `most` of them and as many as the
// writers have room for; returns how many of its bytes it used.
std::size_t classifyInOneGo(const Stretch& stretch, const BlockScan& scan, std::uint64_t most,
                            BufferedWriter& przez2, BufferedWriter& przez8,
                            std::string_view line_end, Classification& result) {
  StretchToClassify job{stretch.bytes.data(), stretch.bytes.size(), stretch.ends_list, most,
                        line_end};
  const std::size_t wanted = lineRoomFor(job.size);
  LineOutputs out{{przez2.space(wanted), przez8.space(wanted)}};
  const std::size_t room = std::min(przez2.room(), przez8.room());
  if (room < wanted) {  // writers smaller than two blocks: as much of the stretch as fits
    job.size = stretchSizeFitting(room);
    job.ends_list = false;
  }
  StretchFinds finds;
  const std::size_t used = scan.classifyStretch(job, result.tally, finds, out);
  przez2.commit(out.to[kEvenValues]);
  przez8.commit(out.to[kValuesDivisibleBy8]);
  noteFinds(result, finds, stretch, scan);
  return used;
}

// The figures of a numeral longer than a block, gathered piece by piece as it is read.
class NumeralInPieces {
 public:
  // Adds the `size` bytes of `stretch` from `start` on, counting places with `scan`. Notes the
  // numeral's first other byte in `result` as soon as it is met, where the list's first
  // kNotedOtherNumerals are noted, with as much of its character as this piece holds.
  void add(const Stretch& stretch, std::size_t start, std::size_t size, const BlockScan& scan,
           Classification& result) {
    constexpr std::size_t kKept = NumeralExcerpt::kExcerptBytes;
    const std::string_view piece = stretch.bytes.substr(start, size);
    const DigitCounts counts = digitCountsOf(piece);
    std::size_t other = 0;  // where in the piece the bytes of its character go on
    if (!has_other_byte_ && counts.zeros + counts.ones < size) {
      other = firstOtherByteIn(piece);
      has_other_byte_ = true;
      if (result.tally.holding_other_bytes < kNotedOtherNumerals) {
        noted_ = result.first_other_bytes.size();
        result.first_other_bytes.push_back(
            {"", result.tally.classified, placeWithin(stretch, start + other, scan)});
      }
    }
    // The bytes from the first other one on, enough for the longest character of UTF-8.
    if (noted_ && other_bytes_.size() < 4) {
      other_bytes_.append(piece.substr(other, 4 - other_bytes_.size()));
      result.first_other_bytes[*noted_].character = std::string(characterAt(other_bytes_, 0));
    }
    length_ += size;
    zeros_ += counts.zeros;
    head_.append(piece.substr(0, kKept - std::min(kKept, head_.size())));
    tail_.append(piece.substr(size - std::min(size, kKept)));
    if (tail_.size() > kKept) tail_.erase(0, tail_.size() - kKept);
  }

  // Counts the numeral into `result` at its next position, noting it where it stands out;
  // returns where its line goes.
  KeptLine countInto(Classification& result) const {
    const std::uint64_t position = result.tally.classified;
    const auto note = [&](Standout standout) {
      switch (standout) {
        case Standout::kSmallest:
          result.smallest = {position, excerpt()};
          break;
        case Standout::kLargest:
          result.largest = {position, excerpt()};
          break;
        case Standout::kHoldsOtherBytes:  // noted when its first other byte was met
          break;
      }
    };
    return countNumeral(result.tally, length_, zeros_, has_other_byte_, naDziesietny(tail_), note);
  }

 private:
  NumeralExcerpt excerpt() const {
    NumeralExcerpt excerpt{head_, tail_, length_};
    if (length_ <= 2 * NumeralExcerpt::kExcerptBytes) {  // the head and tail overlap
      excerpt.head.append(tail_, tail_.size() - (length_ - head_.size()));
      excerpt.tail.clear();
    }
    return excerpt;
  }

  std::uint64_t length_ = 0;
  std::uint64_t zeros_ = 0;
  bool has_other_byte_ = false;
  std::optional<std::size_t> noted_;  // where its first other byte is in first_other_bytes
  std::string other_bytes_;           // the bytes from that one on, as far as they are read
  std::string head_;                  // the first kExcerptBytes bytes
  std::string tail_;                  // the last kExcerptBytes bytes
};

// Ends a line written to `writer` since `start`: keeps it with `line_end`, or drops it.
void keepLineOrDrop(BufferedWriter& writer, std::uint64_t start, bool keep,
                    std::string_view line_end) {
  if (keep) {
    writer.write(line_end);
  } else {
    writer.truncate(start);
  }
}

// Walks the numeral that begins at `start` of `stretch` piece by piece, reading on through
// `list`, and calls `on_piece(stretch, start, size)` for each piece. Returns the stretch after it.
template <typename OnPiece>
Stretch walkPieces(ListReader& list, Stretch stretch, std::size_t start, OnPiece on_piece) {
  const BlockScan& scan = list.scan();
  std::size_t end = start;
  while (!stretch.bytes.empty()) {
    end =
        start + scan.leadingTextLength(stretch.bytes.data() + start, stretch.bytes.size() - start);
    on_piece(stretch, start, end - start);
    if (end < stretch.bytes.size() || stretch.ends_list) break;
    stretch = list.next(end);
    start = 0;
    end = 0;
  }
  return stretch.bytes.empty() ? stretch : list.next(end);
}

// Classifies the numeral that begins at `start` of `stretch`, longer than a block, and calls
// `after_piece` after each piece of it. Where the list can be read again, the numeral is
// measured first and then read again into the writers that keep it; otherwise it is written to
// both as it comes and dropped again from those where its value does not belong. Returns the
// stretch after it.
Stretch classifyInPieces(ListReader& list, Stretch stretch, std::size_t start,
                         BufferedWriter& przez2, BufferedWriter& przez8, std::string_view line_end,
                         Classification& result,
                         const std::function<void(const Classification&)>& after_piece) {
  const BlockScan& scan = list.scan();
  const std::uint64_t offset = list.offsetOf(start);
  const TextPlace place = placeWithin(stretch, start, scan);
  const bool read_again = list.rewindTo(offset, place);
  if (read_again) {
    stretch = list.next(0);
    start = 0;
  }
  const std::uint64_t przez2_start = przez2.written();
  const std::uint64_t przez8_start = przez8.written();
  NumeralInPieces numeral;
  const Stretch after = walkPieces(
      list, stretch, start, [&](const Stretch& piece_of, std::size_t from, std::size_t size) {
        numeral.add(piece_of, from, size, scan, result);
        if (!read_again) {
          przez2.write(piece_of.bytes.substr(from, size));
          przez8.write(piece_of.bytes.substr(from, size));
        }
        if (after_piece) after_piece(result);  // a long numeral's reading shows too
      });
  const KeptLine kept = numeral.countInto(result);
  if (!read_again) {
    keepLineOrDrop(przez2, przez2_start, kept.copies[kEvenValues] == 1, line_end);
    keepLineOrDrop(przez8, przez8_start, kept.copies[kValuesDivisibleBy8] == 1, line_end);
    return after;
  }
  if (kept.copies[kEvenValues] + kept.copies[kValuesDivisibleBy8] == 0) return after;
  const auto write_where_kept = [&](std::string_view bytes) {
    if (kept.copies[kEvenValues] == 1) przez2.write(bytes);
    if (kept.copies[kValuesDivisibleBy8] == 1) przez8.write(bytes);
  };
  list.rewindTo(offset, place);  // as it did before
  const Stretch again = walkPieces(
      list, list.next(0), 0, [&](const Stretch& piece_of, std::size_t from, std::size_t size) {
        write_where_kept(piece_of.bytes.substr(from, size));
      });
  write_where_kept(line_end);
  return again;
}

// Returns true when a numeral begins at or after `from` of `stretch`, reading on to find out.
bool numeralAhead(ListReader& list, Stretch stretch, std::size_t from) {
  while (!stretch.bytes.empty()) {
    const auto rest = stretch.bytes.substr(from);
    if (rest.find_first_not_of(kWhitespace) != std::string_view::npos) return true;
    if (stretch.ends_list) return false;
    stretch = list.next(stretch.bytes.size());
    from = 0;
  }
  return false;
}

}  // namespace

NumeralExcerpt NumeralExcerpt::of(std::string_view numeral) {
  NumeralExcerpt excerpt;
  excerpt.length = numeral.size();
  if (numeral.size() <= 2 * kExcerptBytes) {
    excerpt.head = numeral;
  } else {
    excerpt.head = numeral.substr(0, kExcerptBytes);
    excerpt.tail = numeral.substr(numeral.size() - kExcerptBytes);
  }
  return excerpt;
}

std::string maxminText(const Classification& result, std::string_view line_end) {
  return std::to_string(result.smallest.position) + std::string(line_end) +
         std::to_string(result.largest.position);
}

Classification classify(ListReader& list, BufferedWriter& przez2, BufferedWriter& przez8,
                        std::optional<std::uint64_t> limit, std::string_view line_end,
                        const std::function<void(const Classification&)>& after_stretch) {
  Classification result;
  const auto reached = [&] { return limit && result.tally.classified == *limit; };
  Stretch stretch = list.next(0);
  std::size_t used = 0;
  while (!stretch.bytes.empty() && !reached()) {
    const std::uint64_t most = limit ? *limit - result.tally.classified : UINT64_MAX;
    used = classifyInOneGo(stretch, list.scan(), most, przez2, przez8, line_end, result);
    if (after_stretch) after_stretch(result);
    if (reached()) break;
    if (stretch.bytes.size() - used > list.blockSize()) {
      stretch =
          classifyInPieces(list, stretch, used, przez2, przez8, line_end, result, after_stretch);
    } else {
      stretch = list.next(used);
    }
    used = 0;
  }
  result.list_goes_on = reached() && numeralAhead(list, stretch, used);
  return result;
}
