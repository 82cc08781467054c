// The page's core: what the page's worker (web/worker.js) calls. A run classifies the list that
// the page's user chose, fed by the worker a chunk at a time as the browser reads it, as the
// program classifies it, and hands the results to the worker as it writes them, for the page to
// offer as downloads; a check checks chosen results as --check does; the page's words and the
// messages come from the chosen catalogue.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "classification/classifier.hpp"
#include "platform/file_error.hpp"
#include "platform/system_file_system.hpp"
#include "run/check_report.hpp"
#include "run/check_run.hpp"
#include "run/classify_list.hpp"
#include "run/report.hpp"
#include "run/run_settings.hpp"
#include "scan/scan_paths.hpp"
#include "text/message_catalogue.hpp"
#include "text/translation.hpp"

// The chosen list, as the worker feeds it. Copies up to `capacity` bytes of it into `buffer` from
// the chunks fed and not yet read, and returns how many: 0 at its end, -1 when every chunk fed
// has been read and more are to come, -2 when the browser could not read on.
EM_JS(int, copyFedBytes, (char* buffer, int capacity),
      { return Module.list.copyFed(buffer, capacity); });
// Copies the browser's reason for not reading the list into `buffer` of `capacity` bytes as a C
// string, and returns its length.
EM_JS(int, copyReadFailure, (char* buffer, int capacity),
      { return stringToUTF8(Module.list.failure, buffer, capacity); });
// Waits until the worker feeds another chunk of the list or says it has ended.
EM_ASYNC_JS(void, waitForChunk, (), { await Module.list.nextChunk(); });
// Hands `size` bytes of result `index` at `bytes` to the worker, which keeps them.
EM_JS(void, keepResultBytes, (int index, const char* bytes, int size),
      { Module.results.keep(index, bytes, size); });
// Drops every byte of result `index` after its first `size`.
EM_JS(void, truncateResult, (int index, double size), { Module.results.truncate(index, size); });

namespace {

// The chosen list, fed to the page's run a chunk at a time as the browser reads it (the
// worker's feed() then finish()); a read waits for the next chunk. The list can't be read again,
// so a numeral longer than a block is kept between chunks as it comes (ListReader, classify()).
class FedList final : public ByteSource {
 public:
  explicit FedList(std::string name) : name_(std::move(name)) {}

  std::size_t read(char* buffer, std::size_t capacity) override {
    const int most = static_cast<int>(std::min<std::size_t>(capacity, 1 << 20));
    int count = copyFedBytes(buffer, most);
    while (count == -1) {
      waitForChunk();
      count = copyFedBytes(buffer, most);
    }
    if (count < 0) {
      char reason[512];
      const int length = copyReadFailure(reason, sizeof reason);
      throw FileError(name_, filled(_("can't be read: %s"), {std::string_view(reason, length)}));
    }
    return static_cast<std::size_t>(count);
  }

 private:
  std::string name_;
};

// A result handed to the worker as it is written: the core's memory does not grow with it.
class ResultForPage final : public ByteSink {
 public:
  explicit ResultForPage(int index) : index_(index) {}
  void write(std::string_view bytes) override {
    for (std::size_t at = 0; at < bytes.size(); at += kMostAtOnce) {
      const std::size_t size = std::min(kMostAtOnce, bytes.size() - at);
      keepResultBytes(index_, bytes.data() + at, static_cast<int>(size));
    }
  }
  void truncate(std::uint64_t size) override { truncateResult(index_, static_cast<double>(size)); }

 private:
  static constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
  int index_;
};

struct PageRun {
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

// Classifies the chosen list, named `name`, as the worker feeds it: its first `limit` numerals,
// or all when `limit` is 0, each line ended with CR LF when `crlf`, else LF. The results are
// handed to the worker as they are written. Returns 0 when they are made, 1 on an error, which
// runMessages() tells. The page's count of 1000 is its default, as the program's is, and its
// notes say so.
extern "C" EMSCRIPTEN_KEEPALIVE int classifyChosenList(const char* name, double limit, int crlf) {
  page_run = PageRun();
  const RunSettings settings = settingsFor(name, limit, crlf != 0);
  std::ostringstream messages;
  try {
    FedList list(name);
    ResultForPage results[] = {ResultForPage(kPrzez2), ResultForPage(kPrzez8),
                               ResultForPage(kMaxmin)};
    const Classification result =
        classifyList(list, {&results[kPrzez2], &results[kPrzez8], &results[kMaxmin]}, settings,
                     [&](const Classification&, const std::vector<std::string>& warnings) {
                       for (const std::string& warning : warnings)
                         messages << "klasyfikator: " << warning << '\n';
                     });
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
    return static_cast<int>(outcomeOf(report));
  } catch (const std::exception& error) {
    messages << "klasyfikator: " << error.what() << '\n';
    page_run.messages = messages.str();
    return 2;
  }
}

// The name of result `index` (0 przez2.txt, 1 przez8.txt, 2 maxmin.txt).
extern "C" EMSCRIPTEN_KEEPALIVE const char* resultFileName(int index) {
  return kResultFileNames[index];
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* runSummary() { return page_run.summary.c_str(); }
extern "C" EMSCRIPTEN_KEEPALIVE const char* runMessages() { return page_run.messages.c_str(); }
