#pragma once
// How many game frames of exactly 1/60 s a display's frame runs, from the
// display's time stamps: the game keeps to the clock on the wall, and on a
// 60 Hz display each display frame runs exactly one game frame even when the
// stamps jitter (by less than half a frame). A faster display runs one in
// every second or so of its frames, a slower one now and then two. The
// page's animation frames drive the game this way.

namespace gunsim {

class FramePacer {
 public:
  // `frameMs` the game frame's length; `mostPerCall` the most game frames one
  // display frame catches up (the rest of a long pause is forgotten).
  FramePacer(double frameMs, int mostPerCall) : _frameMs(frameMs), _mostPerCall(mostPerCall) {}

  // Game frames to run at a display frame stamped `nowMs`. The first call,
  // and the first after restart(), runs one.
  int framesAt(double nowMs);
  // Forgets the time so far (back from the background, a paused page).
  void restart() { _last = false; _owed = 0; }

 private:
  double _frameMs;
  int _mostPerCall;
  bool _last = false;
  double _lastMs = 0;
  // Game time owed to the wall clock, in milliseconds: within half a frame
  // of zero after each call, so that jitter neither loses nor adds frames.
  double _owed = 0;
};

}  // namespace gunsim
