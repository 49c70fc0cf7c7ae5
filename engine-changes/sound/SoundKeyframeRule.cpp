#include "engine-changes/sound/SoundKeyframeRule.h"

#include "layout/SoundKeyframeHook.h"
#include "resources/AudioEngine.h"
#include "resources/UserDefault.h"

namespace ge {

void installSoundKeyframeRule() { setSoundKeyframeHook(playSoundKeyframeByRule); }

void playSoundKeyframeByRule(const SoundKeyframe& key) {
  // Read on every keyframe: the player may switch sound off between shots.
  if (!UserDefault::getInstance()->getBoolForKey("isSoundOn", true)) return;
  AudioEngine::getInstance()->playEffect(key.file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace ge
