#pragma once
// Where timeline sound keyframes go. One process-wide hook: the game installs
// its sound rule once at start-up (engine-changes/sound); without a hook a
// keyframe plays through the audio engine with its own pitch, pan and gain.
// Main thread only, like the timelines that call it.

#include <functional>

#include "layout/LayoutDocument.h"

namespace ge {

using SoundKeyframeHook = std::function<void(const SoundKeyframe&)>;

// An empty hook restores the default. Returns the previous hook.
SoundKeyframeHook setSoundKeyframeHook(SoundKeyframeHook hook);
// Plays a keyframe through the hook (or the default).
void playSoundKeyframe(const SoundKeyframe& key);
// The default: AudioEngine::playEffect(file, no loop, pitch, pan, gain).
void playSoundKeyframeWithItsValues(const SoundKeyframe& key);

}  // namespace ge
