// Comparing a result file with what it must hold, as both texts come: each read once, in bounded
// memory, and the lines that differ counted as diff counts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/result_text.hpp"
#include "platform/byte_streams.hpp"

// A line as a report shows it: its first and last bytes, and its length.
struct LineExcerpt {
  static constexpr std::size_t kKept = 48;

  std::string head;          // the first kKept bytes, the whole line when it is short
  std::string tail;          // the last kKept bytes of those after `head`
  std::uint64_t length = 0;  // of the whole line, without its line end
  bool line_end = true;      // false for a last line without one, which an exact check tells

  bool operator==(const LineExcerpt&) const = default;
};

// Where a file first parts from what it must hold. The lines before it agree.
struct FirstDifference {
  enum class Kind { kChanged, kMissing, kExtra };
  Kind kind = Kind::kChanged;
  std::uint64_t line = 1;  // in both files, counted from 1
  LineExcerpt expected;    // the line that should stand there (not for kExtra)
  LineExcerpt found;       // the line that stands there (not for kMissing)

  bool operator==(const FirstDifference&) const = default;
};

// How many lines differ, as diff counts them: a hunk of E expected lines that stand as F found
// ones changes min(E, F) lines and leaves the rest missing or extra.
struct LineCounts {
  std::uint64_t missing = 0;
  std::uint64_t extra = 0;
  std::uint64_t changed = 0;

  bool operator==(const LineCounts&) const = default;
};

// What a comparison found.
struct Comparison {
  std::optional<FirstDifference> first;  // absent when the file agrees
  LineCounts lines;
  TextTraits found;       // what the file held besides its lines
  bool not_text = false;  // a NUL byte stands where the lines part: the file is no text

  bool operator==(const Comparison&) const = default;
};

// One line of a text, as it is compared: the excerpt and a fingerprint of all its bytes.
struct LineRecord {
  std::uint64_t fingerprint = 0;
  LineExcerpt excerpt;

  bool operator==(const LineRecord&) const = default;
};

// Gathers a line given in pieces into its record.
class LineBuilder {
 public:
  void add(std::string_view bytes);
  // Returns the record of the line gathered, ended by a line end or by the text's end, and
  // starts the next.
  LineRecord take(bool line_end = true);
  bool hasBytes() const { return excerpt_.length != 0; }

 private:
  std::uint64_t state_ = 0x243f6a8885a308d3;
  std::uint64_t word_ = 0;  // the bytes of a word not mixed in yet, the first lowest
  unsigned filled_ = 0;     // how many
  LineExcerpt excerpt_;
};

class LineComparison {
 public:
  // How lines are matched once the texts part: as diff matches them, or each with the line of
  // the same number (for a file whose lines each mean something of their own).
  enum class Matching { kAsDiff, kByNumber };

  // Compares `found`, a result file's bytes, which must outlive this object, with the expected
  // text given to compare(); exact compares byte for byte, otherwise as TextNormaliser gives both.
  LineComparison(ByteSource& found, bool exact, Matching matching = Matching::kAsDiff);

  // Takes the next bytes of the expected text, in the form TextNormaliser gives (exact or not,
  // as this comparison is), and reads as much of the file as it needs to compare them. Throws
  // FileError when reading the file fails.
  void compare(std::string_view expected);

  // Ends the expected text, reads the rest of the file and returns what the comparison found.
  Comparison finish();

 private:
  // How many lines of each text stand in a window where, once they part, the texts are matched
  // as diff matches them.
  static constexpr std::size_t kWindow = 256;

  bool readFound();
  void passInStep(std::string_view same);
  void leaveStep(std::string_view expected, std::string_view found);
  void addExpected(std::string_view bytes);
  void addFound(std::string_view bytes);
  void readFoundLines();
  void endFoundText();
  void resolve(bool expected_ended);
  void popCommonLines();
  void matchWindow(bool expected_ended);
  void countHunk(std::size_t expected, std::size_t found);
  void countExtraLines();

  ByteSource& source_;
  TextNormaliser normaliser_;
  Matching matching_;
  std::unique_ptr<char[]> raw_;
  std::string_view found_text_;  // the compared form of the file's bytes read last
  std::string normalised_;       // where it stands, when it is not the bytes as read
  std::size_t found_at_ = 0;
  bool found_ended_ = false;
  Comparison result_;
  std::uint64_t common_lines_ = 0;  // the lines that agree before the first difference
  bool in_step_ = true;             // nothing has differed: the texts are compared byte by byte
  LineBuilder line_;                // in step, the line that both are in
  // Once out of step, the lines of each text not yet matched, and the one being read.
  std::deque<LineRecord> expected_lines_, found_lines_;
  LineBuilder expected_line_, found_line_;
  std::uint64_t blank_lines_held_ = 0;  // empty found lines after the expected text's end
  std::vector<std::uint16_t> common_;   // matchWindow()'s table, kept for its room
};
