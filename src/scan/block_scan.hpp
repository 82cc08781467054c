// Classifying a stretch of numerals in one go, 64 bytes at a time: with AVX-512, AVX2 or SSE2
// where the processor has them, in plain C++ everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numerals/numeral_rules.hpp"
#include "scan/scan_paths.hpp"

// Bytes that must be readable after a stretch's last byte; what they hold doesn't matter.
inline constexpr std::size_t kBlockPadding = 64;

// The bytes that separate numerals: space, tab, line feed, vertical tab, form feed, carriage
// return.
inline constexpr std::string_view kWhitespace = " \t\n\v\f\r";

// A numeral of a stretch that a classification noted.
struct NoteworthyNumeral {
  bool found = false;          // whether there is one
  std::uint64_t position = 0;  // in the list: its Tally::classified when it came
  std::size_t start = 0;       // offset in the stretch
  std::size_t length = 0;

  bool operator==(const NoteworthyNumeral&) const = default;
};

// What a classification of a stretch noted: the last numerals there to beat the extremes, and
// those numerals there that are among the list's first kNotedOtherNumerals holding other bytes.
struct StretchFinds {
  NoteworthyNumeral smallest;
  NoteworthyNumeral largest;
  std::array<NoteworthyNumeral, kNotedOtherNumerals> holding_other_bytes;  // in list order
  std::size_t holding_other_count = 0;  // how many of them are noted

  bool operator==(const StretchFinds&) const = default;
};

// Where the kept lines of a classification go next: room in an output for each result that keeps
// lines, in the order of LineResult.
struct LineOutputs {
  char* to[kLineResults];
};

// The room a stretch of `size` bytes may take in each line output (its line ends, and the
// whole moves of up to 64 bytes that copy it).
inline std::size_t lineRoomFor(std::size_t size) { return 2 * size + 128; }

// Returns the size of the longest stretch whose lines fit in `room` of each line output: the
// inverse of lineRoomFor(). Requires `room` to be at least lineRoomFor(0).
inline std::size_t stretchSizeFitting(std::size_t room) { return (room - lineRoomFor(0)) / 2; }

// A stretch of numerals to classify in one go, and how.
struct StretchToClassify {
  const char* bytes;
  std::size_t size;           // less than 2^31
  bool ends_list;             // a numeral that runs to `size` ends there, rather than perhaps go on
  std::uint64_t most;         // how many numerals to classify at most
  std::string_view line_end;  // written after each kept line: one or two bytes
};

struct ScanFunctions;  // block_scan_kernel.hpp

// The scan of one scan path, chosen once for a run: the reader of the list and its classifier
// share it. Each call requires kBlockPadding readable bytes after the bytes it is given.
class BlockScan {
 public:
  // Scans as `path` does, which must be one of scanPathsOfThisProcessor().
  explicit BlockScan(ScanPath path = ScanPath::kPlain);

  bool operator==(const BlockScan&) const = default;  // the same path

  // Returns how many bytes at the start of `bytes[0, size)` are not whitespace.
  std::size_t leadingTextLength(const char* bytes, std::size_t size) const;

  // Returns how many of `bytes[0, size)` are line feeds.
  std::uint64_t countLineFeeds(const char* bytes, std::size_t size) const;

  // Classifies the numerals of `stretch` in order into `tally`: writes the line of each, and the
  // line end, to the outputs of `out` that keptLine() names, and moves them on past what they
  // hold; each needs lineRoomFor(stretch.size) bytes of room. Notes in `finds`, which comes empty,
  // where its numerals beat the extremes and where those stand of the list's first
  // kNotedOtherNumerals holding other bytes. Requires the first byte to begin a numeral or be
  // whitespace. Returns the end of the last numeral classified when it stopped at `stretch.most`,
  // otherwise the start of the numeral left as it may go on, or else `stretch.size`.
  std::size_t classifyStretch(const StretchToClassify& stretch, Tally& tally, StretchFinds& finds,
                              LineOutputs& out) const;

 private:
  const ScanFunctions* functions_;
};
