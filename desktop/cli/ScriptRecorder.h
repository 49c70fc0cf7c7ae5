#pragma once
// Writes what a run plays as a script in the host's own language, so that a
// headless run of it replays the session: the run's settings first, then
// every input the game was given with the frames run between them. Lines go
// out as they happen, so a run that is killed leaves what it had played.
//
// It stands in front of what plays the game: every input passes through it
// on its way, whoever gives it (a script, the window), so nothing can reach
// the game unrecorded.

#include <ostream>
#include <string>

#include "Options.h"
#include "ScriptPlayer.h"

namespace gunsim {

class ScriptRecorder : public ScriptTarget {
 public:
  // `out`, and `next` when given, must outlive the recorder. Without `next`
  // it records only.
  explicit ScriptRecorder(std::ostream& out, ScriptTarget* next = nullptr) : _out(out), _next(next) {}

  // The run's settings as the options hold them; the seed must be set,
  // since a replay can only repeat a seeded run.
  void begin(const Options& options);
  void frameRan() { ++_framesSinceLast; }

  void touch(TouchPhase phase, Point at, int id) override;
  void keyBack() override;
  // The press is recorded as the whole key: the game acts on the press, and
  // the release, whenever it comes, is not written.
  void keyBackHeld(bool pressed) override;
  // As the app went: a second notice of the same changes nothing in the
  // game, so it is not written.
  void background() override;
  void foreground() override;
  // What writes to the event log or the screenshot folder is played again,
  // so that both logs agree.
  void screenshot(const std::string& fileName) override;
  void dumpTree() override;
  void stats() override;
  // A member tap is written as the touches it makes.
  std::optional<Point> memberCentre(const std::string& name, int nth) override;
  // The frames run since the last input, which the replay must run too.
  void finish();

  // Shortest text that reads back, through the script's reader, as `value`
  // exactly.
  static std::string coordinate(float value);

 private:
  void line(const std::string& text);
  void flushFrames();

  std::ostream& _out;
  ScriptTarget* _next;
  long _framesSinceLast = 0;
  bool _inBackground = false;
};

}  // namespace gunsim
