/*
 * Turns UTF-8 output into UTF-16 for a console writer, and decides whether a console window stays
 * open for Enter. Stream output gathers in pending_ until a flush calls sync(), which converts all
 * but an unfinished last sequence and hands it over in one write. windowWait() turns the
 * environment's answer and the quiet flag into a choice that windowWaits() weighs against the
 * console's facts; waitForEnter() does the asking.
 */
#include "platform/console.hpp"

#include "text/display_text.hpp"
#include "text/translation.hpp"

namespace {

constexpr char16_t kReplacementCharacter = u'\ufffd';

// Returns how many bytes at the end of `bytes` begin a UTF-8 sequence that they cut short.
std::size_t cutShortTail(std::string_view bytes) {
  // Three steps back are enough, as a cut sequence of at most four bytes has at most three here.
  // For a tail of e2 82, the second step finds a lead that needs three bytes, so 2 is returned.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte: the lead is further back
    return utf8LengthAfterLead(byte) > back ? back : 0;
  }
  return 0;
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view utf8) {
  std::u16string text;
  // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
  text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t length = utf8SequenceAt(utf8, at);
    if (length == 0) {
      text += kReplacementCharacter;
      ++at;
      continue;
    }
    char32_t code_point = codePointOf(utf8.substr(at, length));
    if (code_point < 0x10000) {
      text += static_cast<char16_t>(code_point);
    } else {
      // U+1F600 leaves 0xf600 here, which gives the pair 0xd83d, 0xde00.
      code_point -= 0x10000;
      text += static_cast<char16_t>(0xd800 + (code_point >> 10));
      text += static_cast<char16_t>(0xdc00 + (code_point & 0x3ff));
    }
    at += length;
  }
  return text;
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type byte) {
  if (!traits_type::eq_int_type(byte, traits_type::eof())) {
    pending_ += traits_type::to_char_type(byte);
  }
  return traits_type::not_eof(byte);
}

std::streamsize ConsoleTextBuffer::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<std::size_t>(count));
  return count;
}

int ConsoleTextBuffer::sync() {
  const std::size_t whole = pending_.size() - cutShortTail(pending_);
  const std::u16string text = utf16FromUtf8(std::string_view(pending_).substr(0, whole));
  // Erased before the write, so text that the writer fails on isn't given again at the next flush.
  pending_.erase(0, whole);
  return text.empty() || write_(text) ? 0 : -1;
}

WindowWait windowWait(const char* asked, bool quiet) {
  // An explicit 1 or 0 wins over `quiet`; any other value counts as unset.
  if (asked != nullptr && std::string_view(asked) == "1") return WindowWait::kAlways;
  if (asked != nullptr && std::string_view(asked) == "0") return WindowWait::kNever;
  return quiet ? WindowWait::kNever : WindowWait::kIfDoubleClicked;
}

bool windowWaits(const platform::ConsoleFacts& facts, WindowWait wait) {
  if (!facts.input_is_console || !facts.errors_go_to_console) return false;  // no one to ask
  const bool double_clicked = facts.processes == 1 && facts.started_by_explorer;
  return wait == WindowWait::kAlways || (wait == WindowWait::kIfDoubleClicked && double_clicked);
}

void waitForEnter(std::istream& input, std::ostream& errors) {
  errors << _("Press Enter to close this window. ") << std::flush;
  std::string line;
  std::getline(input, line);
}
