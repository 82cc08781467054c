#include "run/run.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "classification/input_file.hpp"
#include "platform/platform.hpp"
#include "results/result_set.hpp"
#include "run/classify_list.hpp"
#include "run/progress_line.hpp"

namespace {

// The results, in the order of the ResultSet's files.
const std::vector<std::filesystem::path> kResultNames(std::begin(kResultFileNames),
                                                      std::end(kResultFileNames));

}  // namespace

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
