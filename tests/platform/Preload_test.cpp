// Background preloading: the worker, its reports on the main thread's frames,
// and reads on both threads at once (this program also runs under TSan).

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/Director.h"
#include "core/Scheduler.h"
#include "platform/ArchiveFixture.h"
#include "platform/detail/ArchiveLock.h"

namespace {

using namespace archive_test;

// Exercises background loading from the main thread: a test makes requests, waits until the worker
// has finished them, then runs frames by hand to have the results reported. The two steps are
// separate, since a finished load reaches its callback only when a frame runs. The recorder
// collects the reported names in order, and its reference count shows whether a pending request
// still holds it. Shutdown and restart of the worker are covered too.
constexpr const char* kCallbackKey = "BigFile::loadDataToMemAsyncCallBack";

class Recorder : public ge::Ref {
 public:
  void onLoaded(ge::Ref* name) { names.push_back(static_cast<BigFileName*>(name)->getString()); }
  std::vector<std::string> names;
};

const BigFileSelector kOnLoaded = static_cast<BigFileSelector>(&Recorder::onLoaded);

class Preload : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ge::Director::getInstance()->reset();
    std::vector<std::pair<std::string, std::string>> files;
    for (int k = 0; k < 30; ++k) files.emplace_back("f" + std::to_string(k) + ".png", "contents " + std::to_string(k));
    files.emplace_back("a.png", "a");
    files.emplace_back("b.ccbi", "b");
    files.emplace_back("c.plist", "c");
    writePackage(files);
    // The new object's own reference is taken over, not added to, so a count of 1 in the tests
    // means that no request holds the recorder.
    recorder = ge::RefPtr<Recorder>::adopt(new Recorder());
  }
  void TearDown() override {
    ArchiveTest::TearDown();
    ge::Director::getInstance()->reset();
  }
  void request(const std::string& name) { BigFile::getInstance()->loadDataToMemForAsync(name, recorder.get(), kOnLoaded); }
  static void frame() { ge::Director::getInstance()->mainLoop(1.0f / 60); }
  static bool callbackScheduled() {
    return ge::Director::getInstance()->getScheduler()->isScheduled(kCallbackKey, BigFile::getInstance());
  }
  // The worker has finished `count` loads (bounded wait: a lost wake-up fails here).
  static void waitFinished(size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (BigFile::getFinishedPreloadCount() < count) {
      // A fatal assertion leaves only this helper; the calling test goes on with its next
      // statement.
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "worker never finished " << count << " loads";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ge::RefPtr<Recorder> recorder;
};

TEST_F(Preload, CachedNameCallsBackAtOnceAndQueuesNothing) {
  // This direct read fills the cache first, so the request below is answered inside the call, with
  // no frame run.
  ASSERT_EQ(readConf("a.png"), "a");
  request("a.png");
  EXPECT_EQ(recorder->names, std::vector<std::string>{"a.png"});
  EXPECT_FALSE(callbackScheduled());
  EXPECT_EQ(recorder->getReferenceCount(), 1u);
}

TEST_F(Preload, CompletionsAreReportedOnePerFrameInRequestOrder) {
  request("b.ccbi");
  request("a.png");
  request("c.plist");
  // One reference belongs to the fixture and one to each of the three pending requests: 1 + 3 = 4.
  EXPECT_EQ(recorder->getReferenceCount(), 4u) << "retained while pending";
  waitFinished(3);
  EXPECT_TRUE(callbackScheduled());
  const std::vector<std::vector<std::string>> expected = {
      {"b.ccbi"}, {"b.ccbi", "a.png"}, {"b.ccbi", "a.png", "c.plist"}};
  for (const auto& reported : expected) {
    frame();
    EXPECT_EQ(recorder->names, reported);
  }
  // The frame that delivers the last report also takes the callback off the scheduler.
  EXPECT_FALSE(callbackScheduled());
  EXPECT_EQ(recorder->getReferenceCount(), 1u);
  EXPECT_EQ(BigFile::cachedLength("c.plist"), 1u);
}

TEST_F(Preload, TwoRequestsForOneNameAreBothReadAndReported) {
  {
    // Holding the archive-read lock keeps the worker from finishing the first.
    bigfile_detail::ArchiveReadLock hold(bigfile_detail::archiveReadMutex());
    request("a.png");
    request("a.png");
  }
  // The wait has to come after the block: with the lock still held the worker could not finish,
  // and the wait would run into its time limit.
  waitFinished(2);
  frame();
  frame();
  EXPECT_EQ(recorder->names, (std::vector<std::string>{"a.png", "a.png"}));
  EXPECT_EQ(readConf("a.png"), "a");
}

TEST_F(Preload, UnknownNameAndSilentRequestsAreReportedLikeAnyOther) {
  request("unknown.png");
  BigFile::getInstance()->loadDataToMemForAsync("b.ccbi", nullptr, nullptr);
  BigFile::getInstance()->loadDataToMemForAsync("c.plist", recorder.get(), nullptr);
  waitFinished(3);
  // Requests without a callback use up a frame as well, so three requests need three frames
  // although only one name is recorded.
  for (int k = 0; k < 3; ++k) frame();
  EXPECT_EQ(recorder->names, std::vector<std::string>{"unknown.png"});
  EXPECT_EQ(BigFile::cachedLength("unknown.png"), 0u);
  EXPECT_EQ(BigFile::cachedLength("b.ccbi"), 1u);
  EXPECT_FALSE(callbackScheduled());
  EXPECT_EQ(recorder->getReferenceCount(), 1u);
}

TEST_F(Preload, WholeIndexSkipsMp3AndCountsReportsDown) {
  writePackage({{"a.png", "a"}, {"b.mp3", "mp3"}, {"c.ccbi", "c"}, {"d.mp3.txt", "d"}});
  BigFile* archive = BigFile::getInstance();
  archive->loadAllDataToMemForAsync();
  EXPECT_EQ(archive->getPendingPreloadCount(), 4);
  waitFinished(2);
  while (callbackScheduled()) frame();
  // All four names are counted at the start, but only the two loaded ones are reported: 4 - 2 = 2.
  EXPECT_EQ(archive->getPendingPreloadCount(), 2);
  EXPECT_EQ(BigFile::cachedLength("a.png"), 1u);
  EXPECT_EQ(BigFile::cachedLength("c.ccbi"), 1u);
  EXPECT_EQ(BigFile::cachedLength("b.mp3"), 0u);
  EXPECT_EQ(BigFile::cachedLength("d.mp3.txt"), 0u) << "\".mp3\" anywhere in the name";
}

TEST_F(Preload, MainThreadReadsWhileTheWorkerPreloads) {
  BigFile::getInstance()->loadAllDataToMemForAsync();
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 30; ++k) {
      const std::string name = "f" + std::to_string(k) + ".png";
      EXPECT_EQ(readConf(name), "contents " + std::to_string(k));
    }
    frame();
  }
  // At most three reports were delivered by the three frames, so the worker is stopped here with
  // most of them still outstanding.
  BigFile::shutdownAsyncLoading();
}

TEST_F(Preload, RequestsOneAfterAnotherAlwaysWakeTheWorker) {
  for (int k = 0; k < 200; ++k) {
    request("missing-" + std::to_string(k));
    // Waiting for 1 in each round relies on the frame below taking the delivered load off the
    // finished count.
    waitFinished(1);
    frame();
  }
  EXPECT_EQ(recorder->names.size(), 200u);
}

TEST_F(Preload, ShutdownLetsGoOfUndeliveredReportsAndALaterRequestStartsAgain) {
  request("a.png");
  waitFinished(1);
  BigFile::shutdownAsyncLoading();
  EXPECT_EQ(recorder->getReferenceCount(), 1u);
  EXPECT_FALSE(callbackScheduled());
  // The dropped report must not turn up in a later frame either.
  frame();
  EXPECT_TRUE(recorder->names.empty());
  request("b.ccbi");
  waitFinished(1);
  frame();
  EXPECT_EQ(recorder->names, std::vector<std::string>{"b.ccbi"});
}

}  // namespace
