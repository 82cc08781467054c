// The second stage of a scan: the numerals that the first stage found in a batch of a stretch,
// classified one by one in a plain loop. For each, countNumeral() applies the rules and says which
// results keep its line; the line is then copied to each of them. This is the one place where a
// scan applies the rules or writes lines, for every scan path: adding a rule or a result touches
// numeral_rules.hpp and this file alone. Each scan path's file includes it, through
// block_scan_kernel.hpp, and gets its own copy, whose line copies use that processor's registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/block_scan.hpp"

namespace {

// The numerals of a batch that the first stage found, in list order: its figures of each.
struct FoundNumerals {
  // Room for the numerals handed on at once: few enough to stay in the processor's first cache.
  static constexpr std::size_t kRoom = 1024;

  std::uint32_t start[kRoom];  // in the stretch
  std::int32_t length[kRoom];  // below 2^31, as a stretch is
  std::int32_t zeros[kRoom];   // its '0' bytes
  std::int32_t value[kRoom];   // naDziesietny() of it: its last 32 digits
  std::size_t count;
  // The indices of those holding a byte other than '0' and '1'.
  std::uint32_t with_other[kRoom];
  std::size_t with_other_count;
  // For each result that keeps lines, how many copies of each numeral's line go there.
  std::uint32_t copies[kLineResults][kRoom];
  std::uint32_t kept[kRoom];  // the second stage's list of those some result keeps
};

// A line is copied 64 bytes a step, in moves as wide as the processor's registers, so that what is
// read stays in registers between its read and its writes. One step takes every line of up to 64
// bytes, so that the branch on whether a line needs another, which a real list's random lengths
// would often mispredict, is rarely taken.
#if defined(__AVX__)
typedef char LineMove __attribute__((vector_size(32)));
constexpr std::size_t kLineStep = 64;
#else
typedef char LineMove __attribute__((vector_size(16)));
constexpr std::size_t kLineStep = 48;
#endif

// Copies kLineStep bytes from `from` to each of `to`.
inline void moveLineStep(const char* from, char* const (&to)[kLineResults], std::size_t at) {
  for (std::size_t move = 0; move < kLineStep; move += sizeof(LineMove)) {
    LineMove bytes;
    __builtin_memcpy(&bytes, from + at + move, sizeof bytes);
    for (char* const output : to) __builtin_memcpy(output + at + move, &bytes, sizeof bytes);
  }
}

// Notes in `finds` the numeral `here`, which stands out as `standout` says.
inline void noteFind(StretchFinds& finds, Standout standout, const NoteworthyNumeral& here) {
  switch (standout) {
    case Standout::kSmallest:
      finds.smallest = here;
      break;
    case Standout::kLargest:
      finds.largest = here;
      break;
    case Standout::kHoldsOtherBytes:
      finds.holding_other_bytes[finds.holding_other_count++] = here;
      break;
  }
}

// Classifies found numerals batch by batch into a tally, and copies their lines into the line
// outputs. For the scan path of `Chunks`, whose name its code then bears.
template <typename Chunks>
class FoundClassifier {
 public:
  // Starts from `tally`, with lines going to `out`; notes in `finds`, which must outlive it.
  FoundClassifier(const StretchToClassify& stretch, const Tally& tally, StretchFinds& finds,
                  const LineOutputs& out)
      : bytes_(stretch.bytes),
        finds_(&finds),
        line_end_size_(stretch.line_end.size()),
        tally_(tally),
        out_(out) {
    // A line end of one byte is written twice, the second time where the next line begins.
    const char line_end_bytes[2] = {stretch.line_end.front(), stretch.line_end.back()};
    __builtin_memcpy(&line_end_, line_end_bytes, 2);
  }

  // Classifies each of `found` in turn, as countNumeral() says, and copies its line, with the line
  // end, to each output that keeps it: kLineStep bytes at a time, so that up to kLineStep - 1
  // bytes past a line are read and written.
  [[gnu::noinline]] void classify(FoundNumerals& found) {
    const std::uint64_t first_position = tally_.classified;
    NumeralFigures<std::int32_t> figures{found.count, found.length,     found.zeros,
                                         found.value, found.with_other, found.with_other_count,
                                         {}};
    for (std::size_t result = 0; result < kLineResults; ++result) {
      figures.copies[result] = found.copies[result];
    }
    countNumerals(tally_, figures, [&](Standout standout, std::size_t i) {
      noteFind(
          *finds_, standout,
          {true, first_position + i, found.start[i], static_cast<std::size_t>(found.length[i])});
    });
    // In locals through the loop, where they can stay in registers.
    char* to[kLineResults];
    for (std::size_t result = 0; result < kLineResults; ++result) to[result] = out_.to[result];
    const char* const bytes = bytes_;
    const std::uint16_t line_end = line_end_;
    const std::size_t line_end_size = line_end_size_;
    // The numerals that some result keeps, listed without a branch: only their lines are copied.
    std::size_t kept_count = 0;
    for (std::size_t i = 0; i < found.count; ++i) {
      std::uint32_t copies = 0;
      for (std::size_t result = 0; result < kLineResults; ++result) {
        copies |= found.copies[result][i];
      }
      found.kept[kept_count] = static_cast<std::uint32_t>(i);
      kept_count += copies;
    }
    for (std::size_t k = 0; k < kept_count; ++k) {
      const std::size_t i = found.kept[k];
      const auto length = static_cast<std::size_t>(found.length[i]);
      const char* const text = bytes + found.start[i];
      moveLineStep(text, to, 0);
      if (length > kLineStep) [[unlikely]] {  // most lines take one step
        for (std::size_t at = kLineStep; at < length; at += kLineStep) moveLineStep(text, to, at);
      }
      // Kept or not without a branch: the rules' outcomes are random on real lists.
      const std::size_t step = length + line_end_size;
      for (std::size_t result = 0; result < kLineResults; ++result) {
        __builtin_memcpy(to[result] + length, &line_end, 2);
        to[result] += step * found.copies[result][i];
      }
    }
    for (std::size_t result = 0; result < kLineResults; ++result) out_.to[result] = to[result];
  }

  const Tally& tally() const { return tally_; }
  const LineOutputs& outputs() const { return out_; }

 private:
  const char* bytes_;
  StretchFinds* finds_;
  std::uint16_t line_end_;  // the two bytes written after a line, in their order
  std::size_t line_end_size_;
  Tally tally_;
  LineOutputs out_;
};

}  // namespace
