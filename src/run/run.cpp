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
#include "run/list_checks.hpp"
#include "run/progress_line.hpp"

namespace {

// The results, in the order of the ResultSet's files.
const std::vector<std::filesystem::path> kResultNames(std::begin(kResultFileNames),
                                                      std::end(kResultFileNames));

}  // namespace

Classification classifyList(ByteSource& list, const ResultSinks& results,
                            const RunSettings& settings, const AfterStretch& after_stretch) {
  ListChecks checks(settings);
  ListText text(list);  // a UTF-16 list as the UTF-8 text it holds
  ListReader reader(text, ListReader::kDefaultBlockSize, settings.scan);
  BufferedWriter przez2(*results[kPrzez2]);
  BufferedWriter przez8(*results[kPrzez8]);
  const Classification result = classify(reader, przez2, przez8, settings.limit, settings.line_end,
                                         [&](const Classification& so_far) {
                                           after_stretch(so_far, checks.afterStretch(so_far, text));
                                         });
  checks.atEnd(result);
  przez2.finish();
  przez8.finish();
  results[kMaxmin]->write(maxminText(result, settings.line_end));
  return result;
}

Classification runClassification(const RunSettings& settings, std::ostream* notices,
                                 std::ostream* progress_to, platform::FileSystem& files) {
  // Every result is made and put in place in this folder, even should it be renamed meanwhile.
  const platform::Folder folder(settings.output_folder, files);
  // Cleans up after killed runs first, even should this one fail on its list.
  recoverFolder(folder, kResultNames, notices);
  InputFile list(settings.input, files);
  ResultSet results(folder, kResultNames, settings.sync, notices);
  Classification result;
  {
    ProgressLine progress(progress_to, list.knownSize());
    result = classifyList(
        list, {&results.file(kPrzez2), &results.file(kPrzez8), &results.file(kMaxmin)}, settings,
        [&](const Classification& so_far, const std::vector<std::string>& warnings) {
          if (notices != nullptr && !warnings.empty()) {
            progress.makeWay();  // each told as soon as it is met
            for (const std::string& warning : warnings)
              *notices << "klasyfikator: " << warning << '\n';
          }
          progress.update(list.bytesRead(), so_far.tally.classified);
        });
  }  // the line is gone before any message
  results.place();
  return result;
}
