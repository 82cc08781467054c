#include "run/check_run.hpp"

#include <memory>
#include <optional>

#include "check/found_file.hpp"
#include "classification/input_file.hpp"
#include "classification/list_text.hpp"
#include "platform/platform.hpp"
#include "run/classify_list.hpp"
#include "text/translation.hpp"

namespace {

// One result file of a folder under check, compared as the expected text comes.
class ResultUnderCheck {
 public:
  // Opens `name` in `folder` (null: the folder can't be opened).
  ResultUnderCheck(const platform::Folder* folder, const char* name, bool exact,
                   LineComparison::Matching matching) {
    if (folder == nullptr) return;
    file_.emplace(*folder, name);
    switch (file_->state()) {
      case FoundFile::State::kOpen:
        break;
      case FoundFile::State::kMissing:
        verdict_.state = ResultVerdict::State::kMissing;
        return;
      case FoundFile::State::kNotPlainFile:
        verdict_.state = ResultVerdict::State::kNotPlainFile;
        return;
      case FoundFile::State::kNotOpened:
        verdict_.state = ResultVerdict::State::kNotOpened;
        verdict_.error = file_->error();
        return;
    }
    if (!exact) text_.emplace(*file_);  // UTF-16 read as the UTF-8 it holds
    comparison_.emplace(text_ ? static_cast<ByteSource&>(*text_) : *file_, exact, matching);
  }

  // Compares the next bytes of the expected text.
  void compare(std::string_view expected) {
    if (!comparison_) return;
    try {
      comparison_->compare(expected);
    } catch (const FileError&) {
      stopReading();
    }
  }

  // Returns the verdict, the expected text having ended with `expected` traits.
  ResultVerdict finish(const TextTraits& expected) {
    if (comparison_) {
      try {
        verdict_.comparison = comparison_->finish();
        verdict_.comparison.found.utf16 = text_ && text_->isUtf16();
        const Comparison& found = verdict_.comparison;
        verdict_.state = found.not_text ? ResultVerdict::State::kNotText
                         : found.first  ? ResultVerdict::State::kDiffers
                                        : ResultVerdict::State::kAgrees;
      } catch (const FileError&) {
        stopReading();
      }
    }
    verdict_.expected = expected;
    return verdict_;
  }

 private:
  void stopReading() {
    verdict_.state = ResultVerdict::State::kNotRead;
    verdict_.error = file_->error();
    comparison_.reset();
  }

  std::optional<FoundFile> file_;
  std::optional<ListText> text_;
  std::optional<LineComparison> comparison_;
  ResultVerdict verdict_;
};

// A folder under check: opened, and its three results.
class FolderUnderCheck {
 public:
  FolderUnderCheck(const std::filesystem::path& path, platform::FileSystem& files, bool exact)
      : path_(path) {
    try {
      folder_.emplace(path, files);
    } catch (const platform::FolderNotOpened& failure) {
      error_ = failure.error();
    }
    // Each line of maxmin.txt is a position of its own, compared with its counterpart.
    for (const ResultIndex index : {kPrzez2, kPrzez8, kMaxmin}) {
      results_.push_back(std::make_unique<ResultUnderCheck>(
          folder_ ? &*folder_ : nullptr, kResultFileNames[index], exact,
          index == kMaxmin ? LineComparison::Matching::kByNumber
                           : LineComparison::Matching::kAsDiff));
    }
  }

  ResultUnderCheck& result(ResultIndex index) { return *results_[index]; }

  FolderVerdict finish(const TextTraits (&expected)[std::size(kResultFileNames)]) {
    FolderVerdict verdict{path_, error_, {}};
    if (error_ != 0) return verdict;
    for (std::size_t i = 0; i < results_.size(); ++i) {
      verdict.results.push_back(results_[i]->finish(expected[i]));
    }
    return verdict;
  }

 private:
  std::filesystem::path path_;
  std::optional<platform::Folder> folder_;
  int error_ = 0;
  std::vector<std::unique_ptr<ResultUnderCheck>> results_;
};

// The expected text of one result, in its compared form, given to each folder's file as the
// classification writes it.
class ExpectedResult final : public ByteSink {
 public:
  ExpectedResult(std::vector<std::unique_ptr<FolderUnderCheck>>& folders, ResultIndex index,
                 bool exact, std::string_view list)
      : folders_(folders), index_(index), normaliser_(exact), list_(list) {}

  void write(std::string_view bytes) override {
    giveOn(normaliser_.normalised(bytes, normalised_));
  }

  // Only a numeral longer than a writer's buffer, read from a list that can't be read again, is
  // written and then dropped from the results where its value does not belong.
  void truncate(std::uint64_t) override {
    throw FileError(list_, _("a numeral this long can be checked only in a UTF-8 list read from "
                             "a file (not a pipe, nor UTF-16)"));
  }

  // Ends the text; returns its traits.
  TextTraits finish() {
    normalised_.clear();
    normaliser_.finish(normalised_);
    giveOn(normalised_);
    return normaliser_.traits();
  }

 private:
  void giveOn(std::string_view text) {
    if (text.empty()) return;
    for (const auto& folder : folders_) folder->result(index_).compare(text);
  }

  std::vector<std::unique_ptr<FolderUnderCheck>>& folders_;
  ResultIndex index_;
  TextNormaliser normaliser_;
  std::string list_;
  std::string normalised_;
};

}  // namespace

bool FolderVerdict::agrees() const {
  if (error != 0) return false;
  for (const ResultVerdict& result : results) {
    if (!result.agrees()) return false;
  }
  return true;
}

CheckOutcome outcomeOf(const CheckReport& report) {
  bool all_agree = true;
  for (const FolderVerdict& folder : report.folders) {
    if (folder.error != 0) return CheckOutcome::kSomeUnchecked;
    all_agree = all_agree && folder.agrees();
  }
  return all_agree ? CheckOutcome::kAllAgree : CheckOutcome::kSomeDiffer;
}

CheckReport checkResults(const RunSettings& settings,
                         const std::vector<std::filesystem::path>& folders, bool exact,
                         std::ostream* notices, platform::FileSystem& files) {
  InputFile list(settings.input, files);
  std::vector<std::unique_ptr<FolderUnderCheck>> under_check;
  for (const auto& folder : folders) {
    under_check.push_back(std::make_unique<FolderUnderCheck>(folder, files, exact));
  }

  ExpectedResult przez2_text(under_check, kPrzez2, exact, list.name());
  ExpectedResult przez8_text(under_check, kPrzez8, exact, list.name());
  ExpectedResult maxmin_text(under_check, kMaxmin, exact, list.name());
  CheckReport report;
  report.classification =
      classifyList(list, {&przez2_text, &przez8_text, &maxmin_text}, settings,
                   [&](const Classification&, const std::vector<std::string>& warnings) {
                     for (const std::string& warning : warnings) {
                       if (notices != nullptr) *notices << "klasyfikator: " << warning << '\n';
                     }
                   });
  const TextTraits expected[] = {przez2_text.finish(), przez8_text.finish(), maxmin_text.finish()};
  for (const auto& folder : under_check) report.folders.push_back(folder->finish(expected));
  return report;
}
