// Checking result files made elsewhere: what a run over the list would write is computed as the
// list is read and compared with the files of each folder as it comes, and nothing is written
// anywhere.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "check/line_comparison.hpp"
#include "check/result_text.hpp"
#include "classification/classifier.hpp"
#include "platform/file_system.hpp"
#include "run/run_settings.hpp"

// What the check of one result file found.
struct ResultVerdict {
  enum class State { kAgrees, kDiffers, kMissing, kNotPlainFile, kNotOpened, kNotRead, kNotText };
  State state = State::kAgrees;
  int error = 0;          // kNotOpened, kNotRead: the error number
  Comparison comparison;  // kAgrees, kDiffers
  TextTraits expected;    // what the file should hold besides its lines

  bool agrees() const { return state == State::kAgrees; }
};

// What the check of one folder found.
struct FolderVerdict {
  std::filesystem::path folder;        // as it was named
  int error = 0;                       // why it can't be opened, or 0
  std::vector<ResultVerdict> results;  // of kResultFileNames, in that order; none on error

  bool agrees() const;
};

struct CheckReport {
  Classification classification;       // of the list, as a run would have made it
  std::vector<FolderVerdict> folders;  // in the order named
};

// What a check's verdicts come to, as the exit status tells it: every folder agrees (0), some
// folder differs (1), or some folder could not be checked (2).
enum class CheckOutcome { kAllAgree = 0, kSomeDiffer = 1, kSomeUnchecked = 2 };
CheckOutcome outcomeOf(const CheckReport& report);

// Checks the result files in each of `folders` against the list that `settings` names: reads
// the list as runClassification() does, telling its warnings on `notices` (null: none), and
// compares every file as the list is read, all in bounded memory. An exact check compares byte
// for byte with what this program writes here; otherwise as TextNormaliser gives both. Opens
// nothing for writing and takes no lock. Throws FileError when the list can't be read, holds no
// numeral, or fails a strict check; a folder or a file that can't be read is told in its
// verdict.
CheckReport checkResults(const RunSettings& settings,
                         const std::vector<std::filesystem::path>& folders, bool exact,
                         std::ostream* notices, platform::FileSystem& files);
