// One data folder, one running game: a second gunsim on a folder in use is
// refused without touching what the first one writes, and a holder that is
// killed leaves the folder free.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "GunsimRun.h"

namespace gunsimtest {
namespace {

// True once the run's event log shows a frame that ran: by then the run holds
// its data folder.
bool waitUntilRunning(const std::filesystem::path& events) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(events).find("\n{\"frame\":1,") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(DataFolderLock, ASecondGameOnAFolderInUseIsRefusedAndAKilledHolderFreesIt) {
  TempDir work("gunsim_lock");
  const std::string data = (work / "data").string();
  const std::string events = (work / "first.jsonl").string();
  RunningGunsim first({"--headless", "--data-dir", data, "--event-log", events});
  ASSERT_TRUE(waitUntilRunning(events)) << "the first game never got going";

  // The same event log too: the refused game must not truncate it.
  const std::string before = readFile(events);
  const RunResult second = runGunsim({"--headless", "--frames", "1", "--data-dir", data, "--event-log", events});
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.errors, "gunsim: the data folder " + data + " is in use by another game, process " +
                               std::to_string(first.pid()) + " (--data-dir chooses another folder)\n");
  EXPECT_EQ(readFile(events).substr(0, before.size()), before) << "the first game's log was touched";

  first.signal(SIGKILL);
  EXPECT_EQ(first.wait().status, -1);
  const RunResult third = runGunsim({"--headless", "--frames", "1", "--data-dir", data});
  EXPECT_EQ(third.status, 0) << third.errors;
}

}  // namespace
}  // namespace gunsimtest
