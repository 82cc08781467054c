/*
 * Judges a classification by the run's settings: afterStretch() throws on faults that show
 * part-way or returns the new warnings, keeping its place in told_ between calls, and atEnd()
 * throws when the list proved empty or, in a strict run, too short.
 */
#include "run/list_checks.hpp"

#include "classification/list_name.hpp"
#include "platform/file_error.hpp"
#include "run/report.hpp"
#include "text/translation.hpp"

std::vector<std::string> ListChecks::afterStretch(const Classification& so_far,
                                                  const ListText& text) {
  if (text.looksLikeUtf16WithoutMark()) {
    throw FileError(listName(settings_.input),
                    _("every other byte of the list is NUL, as in UTF-16 saved without a "
                      "byte-order mark, whose text this program can't read; no file was changed: "
                      "save the list as UTF-8, or as UTF-16 with the mark (Notepad: \"Unicode\")"));
  }
  const std::vector<OtherByte>& met = so_far.first_other_bytes;
  // Comes before the warnings are built, so a strict run stops at the first such byte and returns
  // none.
  if (settings_.strict && !met.empty()) {
    throw FileError(listName(settings_.input),
                    filled(_("%s, which is not a binary digit; no file was changed"),
                           {otherByteReason(met.front(), settings_.letters)}),
                    placeSuffix(met.front().place));
  }
  std::vector<std::string> warnings;
  // told_ is an index, so the vector may only grow at its end: with told_ at 2 and 5 entries,
  // entries 2 to 4 are told and told_ becomes 5.
  for (; told_ < met.size(); ++told_) {
    warnings.push_back(otherByteNotice(met[told_], listName(settings_.input), settings_.letters));
  }
  return warnings;
}

void ListChecks::atEnd(const Classification& result) const {
  if (result.tally.classified == 0) {
    throw FileError(listName(settings_.input), _("no numerals in the list"));
  }
  // Without a limit no count is too small, and the limit must be tested before it is dereferenced.
  if (settings_.strict && settings_.limit && result.tally.classified < *settings_.limit) {
    throw FileError(listName(settings_.input), filled(_("%s; no file was changed"),
                                                      {shortListReason(result, *settings_.limit)}));
  }
}
