/*
 * Routes each sound keyframe to the installed hook, or to the audio engine when the hook is empty.
 */
#include "layout/SoundKeyframeHook.h"

#include <utility>

#include "resources/AudioEngine.h"

namespace ge {
namespace {

// A function-local static is built on first use, so the hook can be set during static
// initialisation.
SoundKeyframeHook& currentHook() {
  static SoundKeyframeHook hook;
  return hook;
}

}  // namespace

SoundKeyframeHook setSoundKeyframeHook(SoundKeyframeHook hook) {
  return std::exchange(currentHook(), std::move(hook));
}

void playSoundKeyframe(const SoundKeyframe& key) {
  // A copy: the hook may replace itself while it plays.
  if (const SoundKeyframeHook hook = currentHook()) {
    hook(key);
  } else {
    playSoundKeyframeWithItsValues(key);
  }
}

void playSoundKeyframeWithItsValues(const SoundKeyframe& key) {
  AudioEngine::getInstance()->playEffect(key.file, false, key.pitch, key.pan, key.gain);
}

}  // namespace ge
