// What a run checks of its list as it classifies it: the faults that stop it, and the numerals
// holding other bytes, told as they are met.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "classification/classifier.hpp"
#include "classification/list_text.hpp"
#include "run/run_settings.hpp"

class ListChecks {
 public:
  // Checks the list that `settings`, which must outlive this object, names, as they ask.
  explicit ListChecks(const RunSettings& settings) : settings_(settings) {}

  // Takes the classification so far, `so_far`, of the list read as `text`. Throws FileError when
  // it shows that the run must fail: the list looks like UTF-16 without a byte-order mark, or a
  // strict run met a byte other than a binary digit. Otherwise returns the warnings, each a line
  // without the program's name, of the numerals holding other bytes met since the last call.
  std::vector<std::string> afterStretch(const Classification& so_far, const ListText& text);

  // Takes `result`, the whole classification. Throws FileError when the list held no numeral, or
  // fewer than a strict run asked for.
  void atEnd(const Classification& result) const;

 private:
  const RunSettings& settings_;
  std::size_t told_ = 0;  // of the numerals holding other bytes, those told of so far
};
