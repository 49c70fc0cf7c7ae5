#pragma once
// Libraries that SDL loads for a window and sound write their own complaints
// straight to the terminal: ALSA's configuration errors on a machine without
// a sound card, Wayland's missing XDG_RUNTIME_DIR while SDL looks for a
// display. SDL reports what came of it (no audio device, no display), and
// the host says so in its own line; the libraries' lines are dropped.

namespace gunsim {

// Before SDL opens video or audio. Libraries that are not installed are left
// alone (SDL will not find them either).
void quietLibraryNoise();

}  // namespace gunsim
