// The page's core: what the page's worker (web/worker.js) calls. A run classifies the list that
// the page's user chose, read from the browser a slice at a time, as the program classifies it,
// and keeps the results in memory for the page to offer as downloads; a check checks chosen
// results as --check does; the page's words and the messages come from the chosen catalogue.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "classification/buffered_writer.hpp"
#include "classification/classifier.hpp"
#include "classification/list_reader.hpp"
#include "classification/list_text.hpp"
#include "platform/system_file_system.hpp"
#include "run/check_report.hpp"
#include "run/check_run.hpp"
#include "run/list_checks.hpp"
#include "run/report.hpp"
#include "run/run_settings.hpp"
#include "scan/scan_paths.hpp"
#include "text/message_catalogue.hpp"
#include "text/translation.hpp"

// The chosen list is read by the worker a slice at a time, the next slice while this one is
// classified. Copies up to `capacity` bytes of it from `offset` into `buffer` from the slice
// read, and returns how many (0 at its end), or -1 when that slice does not hold `offset`.
EM_JS(int, copyReadListBytes, (double offset, char* buffer, int capacity),
      { return Module.list.copyRead(offset, buffer, capacity); });
// Waits until the slice of the chosen list from `offset` is read.
EM_ASYNC_JS(void, readListAt, (double offset), { await Module.list.readAt(offset); });

namespace {

// The chosen list, which the page can give again from any place.
class ChosenList final : public ByteSource {
 public:
  std::size_t read(char* buffer, std::size_t capacity) override {
    const auto offset = static_cast<double>(offset_);
    const int most = static_cast<int>(std::min<std::size_t>(capacity, 1 << 20));
    int count = copyReadListBytes(offset, buffer, most);
    if (count < 0) {
      readListAt(offset);
      count = copyReadListBytes(offset, buffer, most);
    }
    offset_ += static_cast<std::uint64_t>(count);
    return static_cast<std::size_t>(count);
  }
  bool rewindTo(std::uint64_t offset) override {
    offset_ = offset;
    return true;
  }

 private:
  std::uint64_t offset_ = 0;
};

// A result held in memory.
class HeldResult final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void truncate(std::uint64_t size) override { bytes_.resize(static_cast<std::size_t>(size)); }
  std::string bytes_;
};

struct PageRun {
  HeldResult results[3];
  std::string summary;
  std::string messages;  // warnings, notes or the error, a line each
};
PageRun page_run;

// The catalogue of the language chosen last, and its bytes.
std::string catalogue_bytes;
std::optional<MessageCatalogue> catalogue;

// The settings of a run of the list named `name`: its first `limit` numerals, or all when
// `limit` is 0, each line ended with CR LF when `crlf`, else LF.
RunSettings settingsFor(const char* name, double limit, bool crlf) {
  RunSettings settings;
  settings.input = name;
  settings.limit =
      limit > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(limit)) : std::nullopt;
  settings.line_end = crlf ? "\r\n" : "\n";
  settings.letters = Letters::kShown;  // a page shows any character
  settings.scan = BlockScan(chooseScanPath(std::nullopt, featuresOfThisProcessor()));
  return settings;
}

}  // namespace

// Speaks the language of the .mo catalogue of `size` bytes at `mo` from now on, or English when
// `size` is 0. Returns 0, or 1 when the bytes are not a catalogue (English is spoken then).
extern "C" EMSCRIPTEN_KEEPALIVE int useLanguage(const char* mo, int size) {
  useCatalogue(nullptr);
  catalogue.reset();
  catalogue_bytes.assign(mo, static_cast<std::size_t>(size));
  if (size == 0) return 0;
  try {
    useCatalogue(&catalogue.emplace(catalogue_bytes));
    return 0;
  } catch (const std::invalid_argument&) {
    return 1;
  }
}

// Returns `english` in the language in use: the page's own words come from the same catalogue
// as the program's messages.
extern "C" EMSCRIPTEN_KEEPALIVE const char* translate(const char* english) {
  return translated(english);
}

// Classifies the chosen list, named `name`: its first `limit` numerals, or all when `limit` is
// 0, each line ended with CR LF when `crlf`, else LF. Returns 0 when the results are made, 1 on
// an error, which runMessages() tells. The page's count of 1000 is its default, as the
// program's is, and its notes say so.
extern "C" EMSCRIPTEN_KEEPALIVE int classifyChosenList(const char* name, double limit, int crlf) {
  page_run = PageRun();
  const RunSettings settings = settingsFor(name, limit, crlf != 0);
  std::ostringstream messages;
  try {
    ListChecks checks(settings);
    ChosenList list;
    ListText text(list);
    ListReader reader(text, ListReader::kDefaultBlockSize, settings.scan);
    BufferedWriter przez2(page_run.results[kPrzez2]), przez8(page_run.results[kPrzez8]);
    const Classification result =
        classify(reader, przez2, przez8, settings.limit, settings.line_end,
                 [&](const Classification& so_far) {
                   for (const std::string& warning : checks.afterStretch(so_far, text)) {
                     messages << "klasyfikator: " << warning << '\n';
                   }
                 });
    checks.atEnd(result);
    przez2.finish();
    przez8.finish();
    page_run.results[kMaxmin].write(maxminText(result, settings.line_end));
    const bool default_count = limit == 1000;
    for (const std::string& notice : runNotices(result, name, settings.limit, default_count)) {
      messages << "klasyfikator: " << notice << '\n';
    }
    page_run.summary = summary(result, settings.letters);
    page_run.messages = messages.str();
    return 0;
  } catch (const std::exception& error) {
    messages << "klasyfikator: " << error.what() << '\n';
    page_run.messages = messages.str();
    return 1;
  }
}

// The bytes of result `index` (0 przez2.txt, 1 przez8.txt, 2 maxmin.txt) of the last run.
extern "C" EMSCRIPTEN_KEEPALIVE const char* resultBytes(int index) {
  return page_run.results[index].bytes_.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE double resultSize(int index) {
  return static_cast<double>(page_run.results[index].bytes_.size());
}
// Checks the results in `folders` (their names, each ended by a line end) against the list
// named `name`, its first `limit` numerals or all when `limit` is 0, as `klasyfikator --check`
// does: the worker has put the list and the folders where these names find them. Returns the
// program's exit status (0 all agree, 1 some differ, 2 trouble); runSummary() gives the report
// and runMessages() the warnings, notes or the error.
extern "C" EMSCRIPTEN_KEEPALIVE int checkChosenResults(const char* name, double limit,
                                                       const char* folders) {
  page_run = PageRun();
  RunSettings settings = settingsFor(name, limit, false);
  std::vector<std::filesystem::path> folder_names;
  std::istringstream lines(folders);
  for (std::string folder; std::getline(lines, folder);) folder_names.emplace_back(folder);
  std::ostringstream messages;
  try {
    const CheckReport report =
        checkResults(settings, folder_names, false, &messages, platform::systemFileSystem());
    const bool default_count = limit == 1000;
    for (const std::string& notice :
         runNotices(report.classification, name, settings.limit, default_count)) {
      messages << "klasyfikator: " << notice << '\n';
    }
    page_run.summary = checkReportText(report, settings.letters);
    page_run.messages = messages.str();
    bool all_agree = true;
    for (const FolderVerdict& folder : report.folders) {
      if (folder.error != 0) return 2;
      all_agree = all_agree && folder.agrees();
    }
    return all_agree ? 0 : 1;
  } catch (const std::exception& error) {
    messages << "klasyfikator: " << error.what() << '\n';
    page_run.messages = messages.str();
    return 2;
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* runSummary() { return page_run.summary.c_str(); }
extern "C" EMSCRIPTEN_KEEPALIVE const char* runMessages() { return page_run.messages.c_str(); }
