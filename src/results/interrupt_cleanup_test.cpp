#include "results/interrupt_cleanup.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.hpp"

namespace {

using testing_support::ScratchFolder;
using testing_support::writeFile;

#ifdef _WIN32
// The console handler runs on a thread of its own: while the main thread puts the results in
// place, it waits, and only then removes the temporary files.
TEST(InterruptCleanup, ACtrlCWhileTheResultsArePutInPlaceWaitsUntilTheyAre) {
  ScratchFolder folder;
  const std::filesystem::path temporary = folder / "result.tmp";
  writeFile(temporary, "new");
  const platform::Folder open_folder(folder.path());
  const std::filesystem::path name = temporary.filename();
  const interrupt_cleanup::TemporaryFile registration(open_folder, name);
  std::atomic<bool> cleaned{false};
  std::thread handler;
  {
    const interrupt_cleanup::Deferral placing(platform::systemFileSystem());
    handler = std::thread([&] {
      interrupt_cleanup::cleanUpAsOnInterrupt();
      cleaned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(cleaned);
    EXPECT_TRUE(std::filesystem::exists(temporary));
  }
  handler.join();
  EXPECT_TRUE(cleaned);
  EXPECT_FALSE(std::filesystem::exists(temporary));
}
#endif

}  // namespace
