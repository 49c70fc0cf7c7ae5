#pragma once
// The game's rule for timeline sounds: a sound keyframe plays only while the
// settings store's bool "isSoundOn" (default true) is true, and always at
// pitch 1.0, pan 0.0 and gain 1.0, never looped, whatever the keyframe says
// (the same as every other sound of the game).

#include "layout/LayoutDocument.h"

namespace ge {

// Makes the rule the layout reader's process-wide sound-keyframe hook.
void installSoundKeyframeRule();
// The rule itself, for one keyframe.
void playSoundKeyframeByRule(const SoundKeyframe& key);

}  // namespace ge
