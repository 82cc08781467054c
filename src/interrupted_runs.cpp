#include "interrupted_runs.hpp"

#include <charconv>
#include <map>
#include <optional>

#include "display_text.hpp"
#include "platform.hpp"
#include "result_file.hpp"

namespace {

// A file that stands in for a result for a while.
struct StandIn {
  std::string_view result;  // the result's name
  std::string kind;         // "tmp", "old" or "done"
  unsigned long process;
  std::filesystem::path name;  // its own
};

// Returns the stand-in that `file_name` names ("NAME.KIND-PID-N" for one of `names`), if any.
std::optional<StandIn> standInOf(const std::string& file_name,
                                 std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) {
    if (!std::string_view(file_name).starts_with(std::string(name) + ".")) continue;
    const std::string_view rest = std::string_view(file_name).substr(name.size() + 1);
    const std::size_t dash = rest.find('-');
    const std::size_t second_dash = rest.find('-', dash + 1);
    if (dash == std::string_view::npos || second_dash == std::string_view::npos) continue;
    const std::string_view kind = rest.substr(0, dash);
    if (kind != "tmp" && kind != "old" && kind != "done") continue;
    unsigned long process = 0;
    const char* first = rest.data() + dash + 1;
    const char* last = rest.data() + second_dash;
    if (std::from_chars(first, last, process).ptr != last) continue;
    return StandIn{name, std::string(kind), process, {}};
  }
  return std::nullopt;
}

// What one run left.
struct Leftovers {
  std::vector<StandIn> temporary;
  std::vector<StandIn> old;
  std::vector<std::filesystem::path> marks;  // any says it was done
};

// Renames each of `files` over its result in `folder`, as far as it can.
void putInPlace(const platform::Folder& folder, const std::vector<StandIn>& files) {
  for (const StandIn& file : files) {
    if (platform::renameReplacing(folder, file.name, std::filesystem::path(file.result)) &&
        platform::fileStatus(folder, file.name).exists) {
      // Still there: a second name of the result itself, which POSIX's rename leaves alone.
      platform::removeFile(folder, file.name);
    }
  }
}

// Removes each of `files` from `folder`, as far as it can; returns whether all are gone.
bool removeAll(const platform::Folder& folder, const std::vector<StandIn>& files) {
  bool all_gone = true;
  for (const StandIn& file : files) all_gone = platform::removeFile(folder, file.name) && all_gone;
  return all_gone;
}

// Finishes or undoes what the run `process` left in `folder`; returns a note on it.
std::string recover(const platform::Folder& folder, unsigned long process, const Leftovers& left) {
  const std::string number = "(process " + std::to_string(process) + ")";
  const std::string run = "a run that was killed " + number;
  std::string note;
  if (!left.marks.empty()) {
    removeAll(folder, left.temporary);
    const std::string what =
        "the old results' second names that an earlier run " + number + " left once done";
    // The mark stays with any that can't go yet (on Windows: held open by another program).
    if (!removeAll(folder, left.old)) return "could not yet remove " + what;
    note = "removed " + what;
  } else if (!left.old.empty() && !left.temporary.empty()) {
    putInPlace(folder, left.temporary);  // all were written: it was putting them in place
    removeAll(folder, left.old);
    note = "finished putting in place the results of " + run;
  } else if (!left.old.empty()) {
    putInPlace(folder, left.old);  // it had failed to put its old results back
    note = "put back the results that " + run + " or failed had replaced";
  } else {
    removeAll(folder, left.temporary);
    note = "removed the temporary files of " + run;
  }
  for (const auto& mark : left.marks) platform::removeFile(folder, mark);
  return note;
}

}  // namespace

std::filesystem::path placementMark(const std::filesystem::path& first_result) {
  return siblingName(first_result, "done", 0);
}

std::vector<std::string> recoverInterruptedRuns(const platform::Folder& folder,
                                                std::initializer_list<std::string_view> names) {
  std::map<unsigned long, Leftovers> runs;
  for (const std::filesystem::path& name : platform::fileNames(folder)) {
    std::optional<StandIn> stand_in = standInOf(platform::pathText(name), names);
    if (!stand_in || stand_in->process == platform::processId() ||
        platform::processRuns(stand_in->process)) {
      continue;
    }
    stand_in->name = name;
    Leftovers& left = runs[stand_in->process];
    if (stand_in->kind == "tmp") left.temporary.push_back(*stand_in);
    if (stand_in->kind == "old") left.old.push_back(*stand_in);
    if (stand_in->kind == "done") left.marks.push_back(name);
  }
  std::vector<std::string> notes;
  const std::string shown = quotedFileName(folder.shown());
  for (const auto& [process, left] : runs) {
    notes.push_back(shown + ": note: " + recover(folder, process, left));
  }
  return notes;
}
