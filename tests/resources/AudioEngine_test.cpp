#include "resources/AudioEngine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ResourcesTestSupport.h"
#include "resources/FileUtils.h"

namespace ge {
namespace {

namespace fs = std::filesystem;
using restest::LogTap;
using restest::readFile;
using restest::TempDir;
using Action = AudioEvent::Action;

// Polls until `done` holds or a generous deadline passes.
template <class F>
bool eventually(F done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::resetForTests();
    FileUtils::getInstance()->setSearchPaths({GE_RESOURCES_FIXTURES, scratch.path()});
    AudioEngine::resetForTests();
    audio().setObserver([this](const AudioEvent& e) { events.push_back(e); });
  }
  void TearDown() override {
    AudioEngine::resetForTests();
    FileUtils::resetForTests();
  }

  AudioEngine& audio() { return *AudioEngine::getInstance(); }

  TempDir scratch;
  std::vector<AudioEvent> events;
};

TEST_F(AudioEngineTest, IdsStartAtOneAndEveryPlayIsReported) {
  EXPECT_EQ(audio().playEffect("tone.ogg"), 1u);
  EXPECT_EQ(audio().playEffect("tone.mp3", false, 1.5f, -0.5f, 0.25f), 2u);
  EXPECT_EQ(audio().playEffect("tone.ogg"), 3u);
  ASSERT_EQ(events.size(), 3u);
  const AudioEvent& e = events[1];
  EXPECT_EQ(e.action, Action::Play);
  EXPECT_EQ(e.file, "tone.mp3");
  EXPECT_EQ(e.id, 2u);
  EXPECT_FALSE(e.loop);
  EXPECT_FLOAT_EQ(e.pitch, 1.5f);  // accepted and reported, though it cannot be applied
  EXPECT_FLOAT_EQ(e.pan, -0.5f);
  EXPECT_FLOAT_EQ(e.gain, 0.25f);
}

TEST_F(AudioEngineTest, DecodesOggAndMp3ButNotBytesThatAreNoSound) {
  scratch.write("fake.ogg", "OggS but not really a vorbis stream at all");
  unsigned ogg = audio().playEffect("tone.ogg");
  unsigned mp3 = audio().playEffect("tone.mp3");
  EXPECT_TRUE(audio().isEffectPlaying(ogg));
  EXPECT_TRUE(audio().isEffectPlaying(mp3));

  LogTap tap;
  EXPECT_EQ(audio().playEffect("fake.ogg"), 0u);
  EXPECT_TRUE(tap.contains("AUDIO: cannot decode \"fake.ogg\""));
  EXPECT_EQ(events.size(), 2u);  // only the real plays
}

TEST_F(AudioEngineTest, AMissingFilePlaysNothing) {
  LogTap tap;
  EXPECT_EQ(audio().playEffect("sounds/missing.ogg"), 0u);
  EXPECT_TRUE(tap.contains("AUDIO: cannot read \"sounds/missing.ogg\""));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(audio().playEffect("tone.ogg"), 1u);  // a failure uses no id
}

TEST_F(AudioEngineTest, StoppingAnEndedOrUnknownEffectIsHarmless) {
  unsigned id = audio().playEffect("tone.ogg");
  ASSERT_TRUE(eventually([&] { return !audio().isEffectPlaying(id); }));
  audio().stopEffect(id);
  audio().stopEffect(0);
  audio().stopEffect(12345);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].action, Action::Play);
}

TEST_F(AudioEngineTest, AnEndedIdDoesNotStopTheEffectThatReusedItsChannel) {
  unsigned first = audio().playEffect("tone.ogg");
  ASSERT_TRUE(eventually([&] { return !audio().isEffectPlaying(first); }));
  unsigned second = audio().playEffect("tone.mp3", true);
  audio().stopEffect(first);
  EXPECT_TRUE(audio().isEffectPlaying(second));
  audio().stopEffect(second);
  EXPECT_FALSE(audio().isEffectPlaying(second));
}

// Game time, not the wall clock, decides whether an effect still plays, so
// that a fast headless run and a real-time window report the same stops.
class AudioEngineOnAPlaybackClock : public AudioEngineTest {
 protected:
  void SetUp() override {
    AudioEngineTest::SetUp();
    AudioEngine::setPlaybackClock([this] { return now; });
  }
  void TearDown() override {
    AudioEngine::setPlaybackClock({});
    AudioEngineTest::TearDown();
  }
  size_t stops() const {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                             [](const AudioEvent& e) { return e.action == Action::Stop; }));
  }

  double now = 0;
};

TEST_F(AudioEngineOnAPlaybackClock, AnEffectPlaysForItsLengthOfGameTimeWhateverRealTimeDid) {
  constexpr double kToneSeconds = 0.2;  // the fixture's tone, give or take a few milliseconds
  const unsigned held = audio().playEffect("tone.ogg");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // ended on the device
  now = kToneSeconds - 0.05;
  EXPECT_TRUE(audio().isEffectPlaying(held));
  // Its channel is free in real time and taken again; the first still counts.
  const unsigned next = audio().playEffect("tone.ogg");
  audio().stopEffect(held);
  EXPECT_EQ(stops(), 1u);
  EXPECT_FALSE(audio().isEffectPlaying(held));
  EXPECT_TRUE(audio().isEffectPlaying(next));

  now += kToneSeconds + 0.05;  // next's length has passed on the clock, not on the device
  EXPECT_FALSE(audio().isEffectPlaying(next));
  audio().stopEffect(next);
  EXPECT_EQ(stops(), 1u);
}

// Faster than real time, every device channel may still sound effects that
// ended on the clock; the next effect takes one of them. Effects still
// sounding on the clock fill the channels as they would in real time.
TEST_F(AudioEngineOnAPlaybackClock, ChannelsFollowTheClockWhenTheDeviceLagsBehind) {
  restest::LogTap log;
  std::vector<unsigned> ids;
  for (int i = 0; i < 256; ++i) ids.push_back(audio().playEffect("tone.ogg"));
  ASSERT_NE(ids.back(), 0u);
  EXPECT_EQ(audio().playEffect("tone.ogg"), 0u) << "all 256 still sound on the clock";
  EXPECT_TRUE(log.contains("AUDIO: all 256 channels are busy"));
  now = 1.0;  // every one has ended on the clock; the device is a fraction of a second in
  const unsigned next = audio().playEffect("tone.ogg");
  EXPECT_NE(next, 0u);
  EXPECT_TRUE(audio().isEffectPlaying(next));
  EXPECT_FALSE(audio().isEffectPlaying(ids.front()));
}

// Slower than real time, as on a loaded machine, the device is done with
// effects that still sound on the clock: their channels stay taken.
TEST_F(AudioEngineOnAPlaybackClock, ChannelsStayTakenWhileTheClockLagsBehindTheDevice) {
  restest::LogTap log;
  for (int i = 0; i < 256; ++i) ASSERT_NE(audio().playEffect("tone.ogg"), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // every tone ended on the device
  now = 0.1;
  EXPECT_EQ(audio().playEffect("tone.ogg"), 0u) << "all 256 still sound on the clock";
  EXPECT_TRUE(log.contains("AUDIO: all 256 channels are busy"));
  now = 1.0;
  EXPECT_NE(audio().playEffect("tone.ogg"), 0u);
}

TEST_F(AudioEngineTest, ALoopPlaysUntilStoppedAndTheStopIsReported) {
  unsigned id = audio().playEffect("tone.ogg", true, 1.0f, 0.3f, 0.5f);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // twice the tone
  EXPECT_TRUE(audio().isEffectPlaying(id));
  audio().stopEffect(id);
  EXPECT_FALSE(audio().isEffectPlaying(id));
  audio().stopEffect(id);  // a second stop reports nothing
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].action, Action::Stop);
  EXPECT_EQ(events[1].id, id);
  EXPECT_EQ(events[1].file, "tone.ogg");
  EXPECT_TRUE(events[1].loop);
  EXPECT_FLOAT_EQ(events[1].pan, 0.3f);
}

TEST_F(AudioEngineTest, StopAllReportsEveryPlayingEffectInOrder) {
  unsigned a = audio().playEffect("tone.ogg", true);
  unsigned b = audio().playEffect("tone.mp3", true);
  events.clear();
  audio().stopAllEffects();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, a);
  EXPECT_EQ(events[1].id, b);
  EXPECT_FALSE(audio().isEffectPlaying(a));
  EXPECT_FALSE(audio().isEffectPlaying(b));
}

TEST_F(AudioEngineTest, ChannelsGrowWhenEveryOneIsBusy) {
  std::vector<unsigned> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(audio().playEffect("tone.ogg", true));
  for (unsigned id : ids) EXPECT_TRUE(audio().isEffectPlaying(id)) << id;
  EXPECT_EQ(ids.back(), 40u);
}

TEST_F(AudioEngineTest, DecodedEffectsAreCachedByPath) {
  fs::copy_file(fs::path(GE_RESOURCES_FIXTURES) / "tone.ogg", scratch.file("cached.ogg"));
  audio().preloadEffect("cached.ogg");
  fs::remove(scratch.file("cached.ogg"));
  EXPECT_NE(audio().playEffect("cached.ogg"), 0u);
}

class ServingHook : public FileReadHook {
 public:
  explicit ServingHook(std::string bytes) : _bytes(std::move(bytes)) {}
  bool readBytes(const std::string& requested, const std::string&, Data& out) override {
    if (requested != "packed.ogg") return false;
    out.copy(reinterpret_cast<const uint8_t*>(_bytes.data()), _bytes.size());
    return true;
  }
  bool readPlist(const std::string&, const std::string&, Data&) override { return false; }

 private:
  std::string _bytes;
};

TEST_F(AudioEngineTest, EffectsAreReadThroughTheFileReader) {
  ServingHook hook(readFile(std::string(GE_RESOURCES_FIXTURES) + "/tone.ogg"));
  FileUtils::getInstance()->setReadHook(&hook);
  EXPECT_NE(audio().playEffect("packed.ogg"), 0u);
}

// With no usable device the game carries on: ids, events, no sound.
class AudioEngineWithoutDevice : public AudioEngineTest {
 protected:
  void SetUp() override {
    const char* driver = ::getenv("SDL_AUDIODRIVER");
    _savedDriver = driver ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngineTest::SetUp();
  }
  void TearDown() override {
    AudioEngineTest::TearDown();
    ::setenv("SDL_AUDIODRIVER", _savedDriver.c_str(), 1);
  }

 private:
  std::string _savedDriver;
};

TEST_F(AudioEngineWithoutDevice, StillHandsOutIdsAndReports) {
  LogTap tap;
  EXPECT_EQ(audio().playEffect("tone.ogg"), 1u);
  EXPECT_TRUE(tap.contains("AUDIO: cannot start SDL audio"));
  EXPECT_FALSE(audio().isEffectPlaying(1));  // a one-shot counts as over at once
  EXPECT_EQ(audio().playEffect("missing.ogg"), 0u);
  unsigned loop = audio().playEffect("tone.mp3", true);
  EXPECT_EQ(loop, 2u);
  EXPECT_TRUE(audio().isEffectPlaying(loop));
  audio().stopAllEffects();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].action, Action::Stop);
  EXPECT_EQ(events[2].id, loop);
}

// On the playback clock a run without a device keeps the same account of its
// effects as one with a device: a one-shot sounds until its end on the clock,
// and stopping it before then is reported.
TEST_F(AudioEngineWithoutDevice, OnThePlaybackClockEffectsEndAsWithADevice) {
  double now = 0;
  AudioEngine::setPlaybackClock([&now] { return now; });
  LogTap tap;
  const unsigned shot = audio().playEffect("tone.ogg");
  EXPECT_TRUE(tap.contains("AUDIO: cannot start SDL audio"));
  EXPECT_TRUE(audio().isEffectPlaying(shot));
  audio().stopEffect(shot);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].action, Action::Stop);
  const unsigned ended = audio().playEffect("tone.ogg");
  now = 60;
  EXPECT_FALSE(audio().isEffectPlaying(ended));
  audio().stopEffect(ended);
  EXPECT_EQ(events.size(), 3u) << "an effect that has ended is not stopped again";
  AudioEngine::setPlaybackClock({});
}

}  // namespace
}  // namespace ge
