// A result file's text as a check compares it: what a student's program or editor may add
// without changing the answer (a byte-order mark, CR LF line ends, spaces at a line's end, no
// line end after the last line) taken out, and told of.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a text held besides its lines.
struct TextTraits {
  bool utf16 = false;             // it was saved as UTF-16, with its byte-order mark
  bool byte_order_mark = false;   // a UTF-8 byte-order mark stands at its start
  bool crlf = false;              // some line ends in CR LF
  bool lf_alone = false;          // some line ends in LF alone
  bool trailing_spaces = false;   // spaces, tabs or a stray CR before some line end
  bool final_line_end = false;    // its last line ends in a line end
  bool blank_last_lines = false;  // empty lines follow its last line

  bool operator==(const TextTraits&) const = default;
};

// Turns a text's bytes, given in pieces, into the form compared: in lines that each end in LF
// alone, the traits above taken out. An exact normaliser passes every byte as it is.
class TextNormaliser {
 public:
  explicit TextNormaliser(bool exact) : exact_(exact) {}

  // Appends to `out` the compared form of `bytes`, the text's next ones.
  void add(std::string_view bytes, std::string& out);

  // Returns the compared form of `bytes`, the text's next ones: `bytes` themselves where they
  // need no change, as most do, or else their form put in `out`.
  std::string_view normalised(std::string_view bytes, std::string& out);

  // Ends the text: appends a line end after a last line that has none.
  void finish(std::string& out);

  // What the text has held so far.
  const TextTraits& traits() const { return traits_; }

 private:
  // Most of a run of spaces, tabs and CRs kept until what follows it shows whether it ends a
  // line: in a line, where no result holds one, any run shows as a difference all the same.
  static constexpr std::size_t kHeldMost = 64;

  void endLine(std::string& out);

  bool exact_;
  TextTraits traits_;
  std::string start_;       // the first bytes, until they show whether a mark is there
  bool started_ = false;    // the start has been looked at
  std::string held_;        // the run of spaces, tabs and CRs not yet passed on
  bool held_more_ = false;  // the run was longer than held_
  bool line_open_ = false;  // bytes of a line were passed on since the last line end
  bool any_line_ = false;   // some byte was passed on
};
