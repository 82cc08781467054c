#include "run/run.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "classification/buffered_writer.hpp"
#include "classification/input_file.hpp"
#include "classification/list_reader.hpp"
#include "classification/list_text.hpp"
#include "platform/platform.hpp"
#include "results/result_set.hpp"
#include "run/progress_line.hpp"
#include "run/report.hpp"
#include "text/translation.hpp"

namespace {

// The results, in the order of the ResultSet's files.
const std::vector<std::filesystem::path> kResultNames = {"przez2.txt", "przez8.txt", "maxmin.txt"};
enum ResultIndex : std::size_t { kPrzez2, kPrzez8, kMaxmin };

// The two positions as "maxmin.txt" holds them: the smallest's, a line end, the largest's.
std::string maxminText(const Classification& result) {
  return std::to_string(result.smallest.position) + std::string(platform::kLineEnd) +
         std::to_string(result.largest.position);
}

// Stops the run as soon as the classification so far, `so_far`, shows that it must fail: a list
// `text` that looks like UTF-16 without a mark, or for a strict run a byte other than a binary
// digit.
void refuseEarly(const Classification& so_far, const ListText& text, const RunSettings& settings) {
  if (text.looksLikeUtf16WithoutMark()) {
    throw FileError(listName(settings.input),
                    _("every other byte of the list is NUL, as in UTF-16 saved without a "
                      "byte-order mark, whose text this program can't read; no file was changed: "
                      "save the list as UTF-8, or as UTF-16 with the mark (Notepad: \"Unicode\")"));
  }
  if (settings.strict && !so_far.first_other_bytes.empty()) {
    const OtherByte& first = so_far.first_other_bytes.front();
    throw FileError(listName(settings.input),
                    filled(_("%s, which is not a binary digit; no file was changed"),
                           {otherByteReason(first, settings.letters)}),
                    placeSuffix(first.place));
  }
}

// Throws FileError when `result`, the whole classification, holds fewer numerals than a
// strict run over `settings.input` asked for.
void requireAllAskedFor(const Classification& result, const RunSettings& settings) {
  if (settings.limit && result.tally.classified < *settings.limit) {
    throw FileError(listName(settings.input), filled(_("%s; no file was changed"),
                                                     {shortListReason(result, *settings.limit)}));
  }
}

}  // namespace

Classification runClassification(const RunSettings& settings, std::ostream* notices,
                                 std::ostream* progress_to, platform::FileSystem& files) {
  // Every result is made and put in place in this folder, even should it be renamed meanwhile.
  const platform::Folder folder(settings.output_folder, files);
  // Cleans up after killed runs first, even should this one fail on its list.
  recoverFolder(folder, kResultNames, notices);
  InputFile list(settings.input, files);
  ResultSet results(folder, kResultNames, settings.sync, notices);

  ListText text(list);  // a UTF-16 list as the UTF-8 text it holds
  ListReader reader(text, ListReader::kDefaultBlockSize, BlockScan(settings.scan_path));
  BufferedWriter przez2(results.file(kPrzez2));
  BufferedWriter przez8(results.file(kPrzez8));
  Classification result;
  {
    ProgressLine progress(progress_to, list.knownSize());
    std::size_t told = 0;  // of the numerals holding other bytes, those told of so far
    result = classify(reader, przez2, przez8, settings.limit, [&](const Classification& so_far) {
      refuseEarly(so_far, text, settings);
      if (notices != nullptr && told < so_far.first_other_bytes.size()) {
        progress.makeWay();  // each told as soon as it is met
        for (; told < so_far.first_other_bytes.size(); ++told) {
          *notices << "klasyfikator: "
                   << otherByteNotice(so_far.first_other_bytes[told], listName(settings.input),
                                      settings.letters)
                   << '\n';
        }
      }
      progress.update(list.bytesRead(), so_far.tally.classified);
    });
  }  // the line is gone before any message
  if (result.tally.classified == 0) throw FileError(list.name(), _("no numerals in the list"));
  if (settings.strict) requireAllAskedFor(result, settings);
  przez2.finish();
  przez8.finish();
  results.file(kMaxmin).write(maxminText(result));
  results.place();
  return result;
}
