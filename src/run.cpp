#include "run.hpp"

#include <iostream>
#include <string>

#include "buffered_writer.hpp"
#include "input_file.hpp"
#include "list_reader.hpp"
#include "platform.hpp"
#include "report.hpp"
#include "result_file.hpp"
#include "result_set.hpp"

namespace {

// The two positions as "maxmin.txt" holds them: the smallest's, a line end, the largest's.
std::string maxminText(const Classification& result) {
  return std::to_string(result.smallest.position) + std::string(platform::kLineEnd) +
         std::to_string(result.largest.position);
}

// Throws StrictRefusal when `result` breaks the rules of a strict run over `settings.input`.
void requireStrictlyValid(const Classification& result, const RunSettings& settings) {
  const std::string list = listName(settings.input);
  if (!result.first_other_bytes.empty()) {
    const OtherByte& first = result.first_other_bytes.front();
    throw StrictRefusal(FileError(list, otherByteReason(first) + ", which is not a binary digit",
                                  placeSuffix(first.place)),
                        result);
  }
  if (settings.limit && result.tally.classified < *settings.limit) {
    throw StrictRefusal(FileError(list, shortListReason(result, *settings.limit)), result);
  }
}

}  // namespace

Classification runClassification(const RunSettings& settings) {
  // Every result is made and put in place in this folder, even should it be renamed meanwhile.
  const platform::Folder folder(settings.output_folder);
  std::ostream* const notices = settings.quiet ? nullptr : &std::cerr;
  recoverFolder(folder, {"przez2.txt", "przez8.txt", "maxmin.txt"}, notices);
  InputFile list(settings.input);
  ResultFile przez2_file(folder, "przez2.txt");
  ResultFile przez8_file(folder, "przez8.txt");
  ResultFile maxmin(folder, "maxmin.txt");

  // The writers come after their files, so that they are gone before the files close.
  ListReader reader(list);
  BufferedWriter przez2(przez2_file);
  BufferedWriter przez8(przez8_file);
  Classification result = classify(reader, settings.scan_path, przez2, przez8, settings.limit);
  if (result.tally.classified == 0) throw FileError(list.name(), "no numerals in the list");
  if (settings.strict) requireStrictlyValid(result, settings);
  przez2.finish();
  przez8.finish();
  maxmin.write(maxminText(result));

  for (ResultFile* file : {&przez2_file, &przez8_file, &maxmin}) file->close(settings.sync);
  placeTogether({&przez2_file, &przez8_file, &maxmin}, folder, settings.sync, notices);
  return result;
}
