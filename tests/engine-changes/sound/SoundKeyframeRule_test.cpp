// The game's sound rule on timeline sound keyframes: silent while
// "isSoundOn" is false, otherwise always pitch 1.0, pan 0.0, gain 1.0.

#include "engine-changes/sound/SoundKeyframeRule.h"

#include <gtest/gtest.h>

#include "LayoutTestClasses.h"
#include "LayoutTestSupport.h"
#include "resources/AudioEngine.h"
#include "resources/UserDefault.h"

namespace {

using namespace ge;

class SoundKeyframeRuleTest : public layout_test::LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    installSoundKeyframeRule();
    AudioEngine::getInstance()->setObserver([this](const AudioEvent& e) {
      if (e.action == AudioEvent::Action::Play) played.push_back(e);
    });
  }
  // Runs screen.json's "shot" timeline (a sound keyframe at 0 with pitch 1.5,
  // pan -0.5, gain 0.25, and its visuals) to its end.
  void playShot() {
    auto* screen = dynamic_cast<layout_test::TestScreen*>(read("screen.json"));
    ASSERT_NE(screen, nullptr);
    show(screen);
    reader->getAnimationManager()->runAnimationsForSequenceNamed("shot");
    driver->step(4, 0.25f);
    iconPosition = screen->icon->getPosition();
  }
  std::vector<AudioEvent> played;
  Vec2 iconPosition;
};

TEST_F(SoundKeyframeRuleTest, PlaysAtUnitPitchCentrePanAndFullGainWhateverTheKeyframeSays) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "isSoundOn stored true" : "isSoundOn never stored (default true)");
    played.clear();
    if (stored) UserDefault::getInstance()->setBoolForKey("isSoundOn", true);
    playShot();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file.substr(played[0].file.rfind('/') + 1), "shot.wav");
    EXPECT_FALSE(played[0].loop);
    EXPECT_EQ(played[0].pitch, 1.0f);
    EXPECT_EQ(played[0].pan, 0.0f);
    EXPECT_EQ(played[0].gain, 1.0f);
  }
}

TEST_F(SoundKeyframeRuleTest, TimelineWithSoundOffPlaysItsVisualsSilently) {
  UserDefault::getInstance()->setBoolForKey("isSoundOn", false);
  playShot();
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(iconPosition, Vec2(100, 200));  // the timeline ran to its end all the same
}

TEST_F(SoundKeyframeRuleTest, SwitchIsReadAtEveryKeyframe) {
  SoundKeyframe key;
  key.file = "shot.wav";
  key.pitch = 3;
  UserDefault::getInstance()->setBoolForKey("isSoundOn", false);
  playSoundKeyframeByRule(key);
  UserDefault::getInstance()->setBoolForKey("isSoundOn", true);
  playSoundKeyframeByRule(key);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].pitch, 1.0f);
}

}  // namespace
