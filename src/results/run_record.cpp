/*
 * Writes a run's journal as lines that each carry their own checksum, and reads such a journal
 * back after a kill. RunRecord creates and holds the file and sends each line through append().
 * parseRecord() cuts the bytes into whole lines, checks the first against the names that the run's
 * token yields, and then takes the second and third by position. The lines therefore have to be
 * written in the order header, placing, then undo or placed. The descriptor tells whether the
 * record is still this object's: once it is -1, the destructor does nothing.
 */
#include "results/run_record.hpp"

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/file_error.hpp"
#include "results/scratch_names.hpp"
#include "text/display_text.hpp"

namespace {

// Writer and reader share these words. Were the header changed, a record already left in a folder
// would be read as foreign.
constexpr std::string_view kHeader = "klasyfikator record 1";
constexpr std::string_view kPlacing = "placing";
constexpr std::string_view kUndo = "undo";
constexpr std::string_view kPlaced = "placed";
constexpr std::size_t kChecksumDigits = 8;

// The CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320), a byte at a time from a table
// made as the program is compiled.
constexpr std::array<std::uint32_t, 256> kCrcOfByte = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial goes
    // in only when a 1 is shifted out. Byte 0x80 becomes 1 after seven steps, and the eighth makes
    // its entry 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    table[byte] = crc;
  }
  return table;
}();

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc = (crc >> 8) ^ kCrcOfByte[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu];
  }
  return ~crc;
}

std::string checksumText(std::string_view payload) {
  std::string text(kChecksumDigits, '0');
  std::uint32_t crc = crc32(payload);
  // Fills from the last digit back, lowest four bits first. Leading zeros stay, so 0x1a gives
  // "0000001a".
  for (std::size_t i = kChecksumDigits; i-- > 0; crc >>= 4) text[i] = kHexDigits[crc & 15];
  return text;
}

// Gives one part more than there are separators, empty parts included, so callers may read front()
// even for an empty text. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Returns the payloads of the whole lines at the start of `bytes`, up to the first that isn't.
std::vector<std::string_view> wholeLines(std::string_view bytes) {
  std::vector<std::string_view> payloads;
  for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    // A payload may hold tabs of its own, as a placing line does, so the checksum is what follows
    // the last one.
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos ||
        line.substr(tab + 1) != checksumText(line.substr(0, tab))) {
      break;
    }
    payloads.push_back(line.substr(0, tab));
  }
  return payloads;
}

// Returns the results that a first line lists, if they are exactly what the run `token` makes
// for results among `result_names`.
std::optional<std::vector<RecordedResult>> listedResults(
    std::string_view header, std::string_view token,
    const std::vector<std::filesystem::path>& result_names) {
  const std::vector<std::string_view> fields = split(header, '\t');
  // One field for the header and three for each result: two results make 7 fields, and 7 % 3 is 1.
  // The header alone also leaves 1, hence the lower limit of 4.
  if (fields.front() != kHeader || fields.size() < 4 || fields.size() % 3 != 1) return std::nullopt;
  std::vector<RecordedResult> results;
  for (std::size_t i = 1; i < fields.size(); i += 3) {
    const std::filesystem::path result(fields[i]);
    // The names are worked out again from the token and compared with those read, so that a record
    // listing some other file as a temporary or a backup is refused.
    RecordedResult expected{result, scratch_names::temporaryName(token, result),
                            scratch_names::backupName(token, result)};
    bool known = false;
    for (const auto& name : result_names) known = known || name == result;
    bool repeated = false;
    for (const auto& earlier : results) repeated = repeated || earlier.result == result;
    if (!known || repeated || fields[i + 1] != expected.temporary.string() ||
        fields[i + 2] != expected.backup.string()) {
      return std::nullopt;
    }
    results.push_back(std::move(expected));
  }
  return results;
}

// Returns which results had an old version, as a "placing" line for `count` results says.
std::optional<std::vector<bool>> hadOld(std::string_view payload, std::size_t count) {
  const std::vector<std::string_view> fields = split(payload, '\t');
  if (fields.size() != 2 || fields[0] != kPlacing || fields[1].size() != count ||
      fields[1].find_first_not_of("01") != std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<bool> had_old;
  for (const char flag : fields[1]) had_old.push_back(flag == '1');
  return had_old;
}

}  // namespace

std::string recordLine(std::string_view payload) {
  return std::string(payload).append("\t").append(checksumText(payload)).append("\n");
}

std::string recordHeader(const std::vector<RecordedResult>& results) {
  std::string header(kHeader);
  for (const RecordedResult& names : results) {
    for (const auto* name : {&names.result, &names.temporary, &names.backup}) {
      header.append("\t").append(name->string());
    }
  }
  return recordLine(header);
}

ParsedRecord parseRecord(std::string_view bytes, std::string_view token,
                         const std::vector<std::filesystem::path>& result_names) {
  const std::vector<std::string_view> lines = wholeLines(bytes);
  if (lines.empty()) {
    // The start of a first line, cut by a kill, or something this program never wrote.
    const bool cut = std::string_view(kHeader).starts_with(bytes) ||
                     bytes.starts_with(std::string(kHeader) + "\t");
    return {cut ? ParsedRecord::Kind::kCut : ParsedRecord::Kind::kForeign, {}};
  }
  std::optional<std::vector<RecordedResult>> results = listedResults(lines[0], token, result_names);
  if (!results) return {ParsedRecord::Kind::kForeign, {}};
  RecordContents contents{std::move(*results), {}, false};
  // A second line that isn't a valid placing leaves had_old unset, and the third line then counts
  // for nothing either. The record stays usable for the names it lists.
  if (lines.size() > 1) contents.had_old = hadOld(lines[1], contents.results.size());
  contents.undo = contents.had_old && lines.size() > 2 && lines[2] == kUndo;
  contents.placed = contents.had_old && lines.size() > 2 && lines[2] == kPlaced;
  return {ParsedRecord::Kind::kUsable, std::move(contents)};
}

// `results` must not be empty, as errors are reported under its first name. name_ can be made from
// token_ because token_ is declared before it.
RunRecord::RunRecord(const platform::Folder& folder,
                     const std::vector<std::filesystem::path>& results, bool sync)
    : folder_(folder),
      sync_(sync),
      token_(scratch_names::newToken()),
      name_(scratch_names::recordName(token_)) {
  for (const auto& result : results) {
    results_.push_back({result, scratch_names::temporaryName(token_, result),
                        scratch_names::backupName(token_, result)});
  }
  // Always throws. The destructor doesn't run for an object whose constructor threw, so the file
  // is removed and closed here. The error comes in by value, as these calls may change errno.
  const auto fail = [&](int error) {
    if (file_ >= 0) {
      folder_.files().removeFile(folder_, name_);
      folder_.files().close(file_);
      file_ = -1;
    }
    const std::string shown = platform::pathText(folder_.pathOf(results_.front().result));
    if (error == EACCES || error == EPERM || error == EROFS) {
      throw FolderNotWritable(shown, platform::describeError(error));
    }
    throw FileError(shown, platform::describeError(error));
  };
  {
    // A signal that comes before the record is registered waits until it is.
    const interrupt_cleanup::Deferral deferral(folder_.files());
    file_ = folder_.files().createHeld(folder_, name_);
    if (file_ < 0) fail(errno);
    registration_.emplace(folder_, name_);
  }
  if (!append(recordHeader(results_))) fail(errno);
  // Its name reaches the disk before any name it lists.
  if (sync_ && !folder_.files().syncFolder(folder_)) fail(errno);
}

RunRecord::~RunRecord() {
  if (file_ < 0) return;
  // A temporary file that could not be removed stays listed, for the next run to remove.
  bool all_gone = true;
  // Backups aren't looked for: a run that could not remove them calls leaveForTheNextRun(), and
  // the destructor has then already returned.
  for (const RecordedResult& names : results_) {
    all_gone = all_gone && !folder_.files().fileStatus(folder_, names.temporary).exists;
  }
  if (all_gone) folder_.files().removeFile(folder_, name_);  // while held: no run reads it now
  folder_.files().close(file_);
}

// Needs one flag for each result, in the order of results(): the reader ignores a line with more
// or fewer.
void RunRecord::recordPlacing(const std::vector<bool>& had_old) {
  std::string flags;
  for (const bool had : had_old) flags += had ? '1' : '0';
  if (!append(recordLine(std::string(kPlacing).append("\t").append(flags)))) {
    const int error = errno;
    throw FileError(platform::pathText(folder_.pathOf(results_.front().result)),
                    platform::describeError(error));
  }
}

// Counts only after recordPlacing(), as the reader looks for this word in the third line.
bool RunRecord::recordUndo() { return append(recordLine(kUndo)); }

bool RunRecord::recordPlaced() { return append(recordLine(kPlaced)); }

void RunRecord::leaveForTheNextRun() {
  // The registration goes before the hold does, so that an interruption can't remove the record
  // once another run may be reading it.
  registration_.reset();
  if (file_ >= 0) folder_.files().close(file_);
  file_ = -1;
}

bool RunRecord::append(std::string_view line) {
  while (!line.empty()) {
    // A write may take only part of the line, so the rest is tried again. A failure can leave the
    // start of a line behind, which the reader drops as not whole.
    const long written = folder_.files().writeSome(file_, line.data(), line.size());
    if (written < 0) return false;
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  return !sync_ || folder_.files().syncFile(file_);
}
