/*
 * Turns the verdicts of a finished check into text for people or JSON for programs. Both forms
 * walk the folders and, within a folder, its results by index; that index picks the file's name
 * and tells which one is maxmin.txt, so the results must stay in the order of kResultFileNames.
 * Both take their notes from notesOf(), so they can't disagree about them, but only the text is
 * translated. Nothing is kept from one report to the next.
 */
#include "run/check_report.hpp"

#include <cstdint>
#include <vector>

#include "platform/platform.hpp"
#include "run/report.hpp"
#include "text/translation.hpp"

namespace {

// What a file held besides its lines that the program's own file doesn't, told as a note.
struct Note {
  const char* key;   // in JSON
  const char* text;  // for people
};

// N_() only marks the words for translation; resultText() translates them with _() when it uses
// them. The JSON takes the key instead, which is the same in every language.
constexpr Note kUtf16{"utf16", N_("saved as UTF-16")};
constexpr Note kByteOrderMark{"byte_order_mark", N_("a byte-order mark at its start")};
constexpr Note kCrlf{"crlf_line_ends", N_("lines end in CR LF")};
constexpr Note kLfAlone{"lf_line_ends", N_("lines end in LF alone")};
constexpr Note kTrailingSpaces{"trailing_spaces", N_("spaces at the end of lines")};
constexpr Note kFinalLineEnd{"final_line_end", N_("a line end after the last line")};
constexpr Note kNoFinalLineEnd{"no_final_line_end", N_("no line end after the last line")};
constexpr Note kBlankLastLines{"blank_last_lines", N_("empty lines at the end")};

// Gives notes only for the two states in which the lines were compared as text; for the others the
// list is empty. The order of the checks below is the order in which both reports tell the notes.
std::vector<Note> notesOf(const ResultVerdict& verdict) {
  std::vector<Note> notes;
  if (verdict.state != ResultVerdict::State::kAgrees &&
      verdict.state != ResultVerdict::State::kDiffers) {
    return notes;
  }
  const TextTraits& found = verdict.comparison.found;
  const TextTraits& expected = verdict.expected;
  if (found.utf16) notes.push_back(kUtf16);
  if (found.byte_order_mark) notes.push_back(kByteOrderMark);
  // Line ends are worth a note only where the expected text lacks that kind: if expected.crlf is
  // set, found.crlf adds nothing, while found.lf_alone does unless expected.lf_alone is set too.
  if (found.crlf && !expected.crlf) notes.push_back(kCrlf);
  if (found.lf_alone && !expected.lf_alone) notes.push_back(kLfAlone);
  if (found.trailing_spaces) notes.push_back(kTrailingSpaces);
  // A difference either way gets a note, and what was found picks the words: a line end where none
  // is expected gives kFinalLineEnd, the reverse kNoFinalLineEnd.
  if (found.final_line_end != expected.final_line_end) {
    notes.push_back(found.final_line_end ? kFinalLineEnd : kNoFinalLineEnd);
  }
  if (found.blank_last_lines) notes.push_back(kBlankLastLines);
  return notes;
}

// What the line `line` of the file `file` holds, when it is maxmin.txt: null elsewhere.
const char* positionHeld(std::size_t file, std::uint64_t line) {
  if (file != kMaxmin) return nullptr;
  if (line == 1) return N_("the position of the smallest value");
  if (line == 2) return N_("the position of the largest value");
  return nullptr;
}

// An empty line is put into words, as its text would show as nothing. The remark on a lacking line
// end is added after the shortening, so it can't be cut off.
std::string shownLine(const LineExcerpt& line, Letters letters) {
  if (line.length == 0 && line.line_end) return _("an empty line");
  std::string shown =
      shownShortened(line.head, line.tail, line.length, kShownNumeralWidth, letters);
  if (!line.line_end) shown += _(" (without a line end)");
  return shown;
}

std::string firstDifferenceText(const FirstDifference& first, std::size_t file, Letters letters) {
  std::string where = filled(_("line %s"), {std::to_string(first.line)});
  if (const char* held = positionHeld(file, first.line)) where += " (" + std::string(_(held)) + ")";
  switch (first.kind) {
    case FirstDifference::Kind::kChanged:
      return filled(_("%s: expected %s, found %s"),
                    {where, shownLine(first.expected, letters), shownLine(first.found, letters)});
    case FirstDifference::Kind::kMissing:
      return filled(_("%s: expected %s, which is missing"),
                    {where, shownLine(first.expected, letters)});
    case FirstDifference::Kind::kExtra:
      return filled(_("%s: an extra line, %s"), {where, shownLine(first.found, letters)});
  }
  return where;
}

// Leaves out the counts that are zero: 2 changed, 0 missing and 1 extra give "2 lines changed, 1
// extra line".
std::string lineCountsText(const LineCounts& lines) {
  std::vector<std::string> counts;
  if (lines.changed > 0) {
    counts.push_back(countOf("%s line changed", "%s lines changed", lines.changed));
  }
  if (lines.missing > 0) {
    counts.push_back(countOf("%s line missing", "%s lines missing", lines.missing));
  }
  if (lines.extra > 0) counts.push_back(countOf("%s extra line", "%s extra lines", lines.extra));
  std::string text;
  for (const std::string& count : counts) {
    if (!text.empty()) text += ", ";
    text += count;
  }
  return text;
}

// Returns what the report says of one file.
std::string resultText(const ResultVerdict& verdict, std::size_t file, Letters letters) {
  std::string text;
  // The first two states break out of the switch to have their notes added below; the others
  // return at once. So a file can agree and still carry notes, as in "agrees; note: saved as
  // UTF-16, lines end in CR LF".
  switch (verdict.state) {
    case ResultVerdict::State::kAgrees:
      text = _("agrees");
      break;
    case ResultVerdict::State::kDiffers:
      // `first` can be dereferenced here because the check sets kDiffers only when a first
      // difference was found.
      text = firstDifferenceText(*verdict.comparison.first, file, letters) + " (" +
             lineCountsText(verdict.comparison.lines) + ")";
      break;
    case ResultVerdict::State::kMissing:
      return _("missing");
    case ResultVerdict::State::kNotPlainFile:
      return _("not a plain file (a folder, a link or a device), so not read");
    case ResultVerdict::State::kNotOpened:
      return filled(_("can't be opened: %s"), {platform::describeError(verdict.error)});
    case ResultVerdict::State::kNotRead:
      return filled(_("can't be read: %s"), {platform::describeError(verdict.error)});
    case ResultVerdict::State::kNotText:
      return _("not a text file: it holds NUL bytes where lines should stand");
  }
  const std::vector<Note> notes = notesOf(verdict);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    text += (i == 0 ? std::string("; ") + _("note: ") : std::string(", ")) + _(notes[i].text);
  }
  return text;
}

std::string folderName(const FolderVerdict& folder) {
  return quotedFileName(platform::pathText(folder.folder));
}

}  // namespace

std::string checkReportText(const CheckReport& report, Letters letters) {
  std::string text;
  std::size_t agreeing = 0;
  for (const FolderVerdict& folder : report.folders) {
    // Looked at before the results, which are empty for a folder that couldn't be opened.
    if (folder.error != 0) {
      text += filled(_("%s: can't open the folder: %s\n"),
                     {folderName(folder), platform::describeError(folder.error)});
      continue;
    }
    // Counted ahead of the short form below, whose `continue` would otherwise skip it.
    if (folder.agrees()) ++agreeing;
    // The short form drops the notes on the files. A folder checked alone gets the full block even
    // when it agrees, so its notes are shown.
    if (folder.agrees() && report.folders.size() > 1) {
      text += filled(_("%s: all three files agree\n"), {folderName(folder)});
      continue;
    }
    text += folderName(folder) + ":\n";
    for (std::size_t i = 0; i < folder.results.size(); ++i) {
      text += "  " + std::string(kResultFileNames[i]) + ": " +
              resultText(folder.results[i], i, letters) + "\n";
    }
  }
  // The total includes folders that couldn't be opened: one that agrees and one unopened give "1
  // of 2".
  return text + filled(_("Folders that agree: %s of %s\n"),
                       {std::to_string(agreeing), std::to_string(report.folders.size())});
}

namespace {

// These words are what programs reading the JSON compare against, so they stay untranslated and
// must not change when an enumerator is renamed. The caller adds the quotes.
const char* stateKey(ResultVerdict::State state) {
  switch (state) {
    case ResultVerdict::State::kAgrees:
      return "agrees";
    case ResultVerdict::State::kDiffers:
      return "differs";
    case ResultVerdict::State::kMissing:
      return "missing";
    case ResultVerdict::State::kNotPlainFile:
      return "not_a_plain_file";
    case ResultVerdict::State::kNotOpened:
      return "not_opened";
    case ResultVerdict::State::kNotRead:
      return "not_read";
    case ResultVerdict::State::kNotText:
      return "not_text";
  }
  return "";
}

// A JSON object, built field by field.
class JsonObject {
 public:
  // Adds the field `key`, its value `json` already in JSON.
  JsonObject& field(std::string_view key, std::string_view json) {
    // Empty text means that this is the first field, which opens the brace instead of adding a
    // comma. The key is written as it stands, so it must need no escaping.
    text_ += text_.empty() ? "{\"" : ", \"";
    text_ += key;
    text_ += "\": ";
    text_ += json;
    return *this;
  }
  JsonObject& boolean(std::string_view key, bool value) {
    return field(key, value ? "true" : "false");
  }
  JsonObject& number(std::string_view key, std::uint64_t value) {
    return field(key, std::to_string(value));
  }
  // Closes the brace in a copy, so text_ itself stays open for further fields. After
  // number("line", 3) the result is {"line": 3}.
  std::string text() const { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  std::string text_;
};

// Takes items already in JSON, which are not empty, so a size above 1 means that something follows
// the bracket and a comma is due. No items give "[]".
std::string jsonArray(const std::vector<std::string>& items) {
  std::string json = "[";
  for (const std::string& item : items) {
    if (json.size() > 1) json += ", ";
    json += item;
  }
  return json + "]";
}

std::string errorJson(int error) {
  return error != 0 ? jsonString(platform::describeError(error)) : "null";
}

std::string lineJson(const LineExcerpt& line) {
  // Head and tail hold the whole line unless its length exceeds theirs together. With a head of 40
  // bytes and a tail of 20, a length of 60 gives the full line in "text"; a length of 1000 gives
  // the head there and the tail in "text_end".
  const bool shortened = line.length > line.head.size() + line.tail.size();
  JsonObject json;
  json.field("text", jsonString(shortened ? line.head : line.head + line.tail));
  if (shortened) json.field("text_end", jsonString(line.tail));
  return json.number("length", line.length)
      .boolean("shortened", shortened)
      .boolean("line_end", line.line_end)
      .text();
}

std::string firstDifferenceJson(const FirstDifference& first, std::size_t file) {
  // Indexed by the enumerator's value, so the order must follow that of FirstDifference::Kind. The
  // quotes are part of the strings because field() expects finished JSON.
  const char* kinds[] = {"\"changed\"", "\"missing\"", "\"extra\""};
  JsonObject json;
  json.number("line", first.line).field("kind", kinds[static_cast<int>(first.kind)]);
  if (file == kMaxmin && (first.line == 1 || first.line == 2)) {
    json.field("position_of", first.line == 1 ? "\"smallest\"" : "\"largest\"");
  }
  // The side that doesn't exist is null rather than left out, so both fields are there for every
  // kind.
  json.field("expected",
             first.kind == FirstDifference::Kind::kExtra ? "null" : lineJson(first.expected));
  json.field("found",
             first.kind == FirstDifference::Kind::kMissing ? "null" : lineJson(first.found));
  return json.text();
}

// Writes the same fields in every state, with null for a first difference unless the state is
// kDiffers, the one case in which it may be dereferenced. The line counts are written regardless,
// so a reader should look at "state" before relying on them.
std::string resultJson(const ResultVerdict& verdict, std::size_t file) {
  std::vector<std::string> notes;
  for (const Note& note : notesOf(verdict)) notes.push_back(jsonString(note.key));
  const Comparison& comparison = verdict.comparison;
  return JsonObject()
      .field("file", jsonString(kResultFileNames[file]))
      .boolean("agrees", verdict.agrees())
      .field("state", jsonString(stateKey(verdict.state)))
      .field("error", errorJson(verdict.error))
      .field("notes", jsonArray(notes))
      .field("first_difference", verdict.state == ResultVerdict::State::kDiffers
                                     ? firstDifferenceJson(*comparison.first, file)
                                     : "null")
      .number("lines_missing", comparison.lines.missing)
      .number("lines_extra", comparison.lines.extra)
      .number("lines_changed", comparison.lines.changed)
      .text();
}

// A folder that couldn't be opened has no results, so it gets its error and an empty "files"
// array.
std::string folderJson(const FolderVerdict& folder) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < folder.results.size(); ++i) {
    files.push_back(resultJson(folder.results[i], i));
  }
  return JsonObject()
      .field("folder", jsonString(platform::pathText(folder.folder)))
      .boolean("agrees", folder.agrees())
      .field("error", errorJson(folder.error))
      .field("files", jsonArray(files))
      .text();
}

}  // namespace

// Unlike the text, gives every folder in full, also those that agree, however many were checked.
std::string checkReportJson(const CheckReport& report, std::string_view list) {
  std::uint64_t agreeing = 0;
  std::vector<std::string> folders;
  for (const FolderVerdict& folder : report.folders) {
    agreeing += folder.agrees() ? 1 : 0;
    folders.push_back(folderJson(folder));
  }
  return JsonObject()
             .field("list", jsonString(list))
             .number("numerals", report.classification.tally.classified)
             .number("folders_checked", std::uint64_t{report.folders.size()})
             .number("folders_agreeing", agreeing)
             .field("folders", jsonArray(folders))
             .text() +
         "\n";
}
