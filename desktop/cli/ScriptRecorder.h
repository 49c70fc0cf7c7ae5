#pragma once
// Writes what a run plays as a script in the host's own language, so that a
// headless run of it replays the session: the run's settings first, then
// every input the game was given with the frames run between them. Lines go
// out as they happen, so a run that is killed leaves what it had played.

#include <ostream>
#include <string>

#include "Options.h"
#include "ScriptPlayer.h"

namespace gunsim {

class ScriptRecorder {
 public:
  // `out` must outlive the recorder.
  explicit ScriptRecorder(std::ostream& out) : _out(out) {}

  // The size, app version, seed, gun and exit choice of `options`; the seed
  // must be set, since a replay can only repeat a seeded run.
  void begin(const Options& options);
  void frameRan() { ++_framesSinceLast; }

  void touch(TouchPhase phase, Point at, int id);
  void keyBack() { line("key back"); }
  void background() { line("background"); }
  void foreground() { line("foreground"); }
  // What writes to the event log is played again, so that both logs agree.
  void screenshot(const std::string& fileName) { line("screenshot " + fileName); }
  void dumpTree() { line("dump-tree"); }
  void stats() { line("stats"); }
  // The frames run since the last input, which the replay must run too.
  void finish();

  // Shortest text that reads back, through the script's reader, as `value`
  // exactly.
  static std::string coordinate(float value);

 private:
  void line(const std::string& text);
  void flushFrames();

  std::ostream& _out;
  long _framesSinceLast = 0;
};

}  // namespace gunsim
