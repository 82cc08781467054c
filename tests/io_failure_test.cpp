// Makes each I/O call of a whole run fail in turn, as a failing disk would, and checks that the
// run then either succeeds with exact results, or fails with a message and leaves the earlier
// results exactly as they were; never a temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "classification/list_reader.hpp"
#include "faulty_file_system.hpp"
#include "platform/platform.hpp"
#include "run/run.hpp"
#include "test_support.hpp"

namespace {

using testing_support::FaultyFileSystem;
using testing_support::FileCall;
using testing_support::readFile;
using testing_support::ScratchFolder;
using testing_support::writeFile;

// Runs with a file system that counts its calls and makes the chosen one fail.
class IoFailures : public ::testing::Test {
 protected:
  IoFailures()
      : files_([this](FileCall call) {
          if (++calls_made_ != failing_call_) return 0;
          failed_ = call;
          return call == FileCall::kWrite ? write_error_ : EIO;
        }) {}

  RunSettings settings() const {
    RunSettings settings;
    settings.input = (folder_ / "liczby.txt").string();
    settings.output_folder = folder_ / "out";
    settings.limit.reset();
    settings.sync = true;  // so that the syncs are among the calls
    return settings;
  }

  // Runs with the `n`th call failing (none for 0); returns the failure's message, or "".
  std::string runFailingCall(long n) {
    calls_made_ = 0;
    failing_call_ = n;
    try {
      runClassification(settings(), nullptr, nullptr, files_);
    } catch (const FileError& error) {
      return error.what();
    }
    return "";
  }

  // The result files and what each holds, or "absent".
  std::string results() const {
    std::string all;
    for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"}) {
      const auto path = folder_ / "out" / name;
      all += std::string(name) + "=" +
             (std::filesystem::exists(path) ? readFile(path) : std::string("absent")) + ";";
    }
    return all;
  }

  ScratchFolder folder_;
  long calls_made_ = 0;                // since the count was last reset
  long failing_call_ = 0;              // 0: none
  int write_error_ = EIO;              // the error of a failing write; other calls fail with EIO
  FileCall failed_ = FileCall::kOpen;  // the kind of the call that failed last
  FaultyFileSystem files_;
};

TEST_F(IoFailures, EveryFailingCallLeavesExactResultsOrTheOldOnes) {
  // A numeral longer than a block is written as it comes and cut off again where it is odd.
  const std::string long_odd(ListReader::kDefaultBlockSize + 100, '1');
  writeFile(folder_ / "liczby.txt", "101 1000 11 0110 " + long_odd + " 0\n");
  std::filesystem::create_directory(folder_ / "out");
  ASSERT_EQ(runFailingCall(0), "");
  const std::string expected = results();
  const long calls_of_a_run = calls_made_;
  ASSERT_GT(calls_of_a_run, 15);

  long failures_tried = 0;
  for (const bool old_results_exist : {true, false}) {
    for (const int error : {EIO, ENOSPC}) {
      write_error_ = error;
      for (long n = 1; n <= calls_of_a_run; ++n, ++failures_tried) {
        std::filesystem::remove_all(folder_ / "out");
        std::filesystem::create_directory(folder_ / "out");
        if (old_results_exist) {
          for (const char* name : {"przez2.txt", "przez8.txt", "maxmin.txt"})
            writeFile(folder_ / "out" / name, std::string("old ") + name);
        }
        const std::string before = results();
        const std::string message = runFailingCall(n);
        const std::string shown = "call " + std::to_string(n) + " failing: " + message;
        EXPECT_EQ(results(), message.empty() ? expected : before) << shown;
        if (!message.empty()) {
          EXPECT_NE(message.find(": "), std::string::npos) << shown;
        }
        // What a removal that fails leaves is the next run's to remove; nothing else is left.
        const std::string listing = folder_.listing();
        if (failed_ != FileCall::kRemove) {
          EXPECT_EQ(listing.find(".klasyfikator-"), std::string::npos) << shown << listing;
        }
        EXPECT_EQ(runFailingCall(0), "") << shown;
        EXPECT_EQ(results(), expected) << shown;
        EXPECT_EQ(folder_.listing().find(".klasyfikator-"), std::string::npos) << shown;
      }
    }
  }
  RecordProperty("calls_of_a_run", static_cast<int>(calls_of_a_run));
  RecordProperty("failures_tried", static_cast<int>(failures_tried));
}

}  // namespace
