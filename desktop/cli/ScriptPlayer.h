#pragma once
// Plays a script between frames. The host calls next() before each frame it
// is free to run; the player performs every command due now through the
// target and says how many frames to run before asking again. Commands that
// span frames (tap, drag, tap-member) are split at their frame boundaries.

#include <optional>
#include <stdexcept>
#include <string>

#include "Script.h"

namespace gunsim {

enum class TouchPhase { Down, Move, Up, Cancel };

struct Point {
  float x = 0, y = 0;
};

// What the script acts on. A failing operation throws std::runtime_error;
// the player adds the script's line to the message.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  // Window pixels, origin top-left.
  virtual void touch(TouchPhase phase, Point at, int id) = 0;
  // The back key pressed and released.
  virtual void keyBack() = 0;
  // The back key going down or up on its own, as a window's key does; to a
  // target that has no use for the release, a press is the whole key.
  virtual void keyBackHeld(bool pressed) {
    if (pressed) keyBack();
  }
  virtual void background() = 0;
  virtual void foreground() = 0;
  virtual void screenshot(const std::string& fileName) = 0;
  virtual void dumpTree() = 0;
  // A target that cannot count what it runs says so, which stops the script.
  virtual void stats() { throw std::runtime_error("stats: not available here"); }
  // The centre, in window pixels, of the nth (1-based) shown node bound as
  // layout member `name` in the running scene.
  virtual std::optional<Point> memberCentre(const std::string& name, int nth) = 0;
};

class ScriptPlayer {
 public:
  struct Step {
    enum class Kind { RunFrames, Finished, Quit } kind = Kind::Finished;
    long frames = 0;
  };

  explicit ScriptPlayer(Script script) : _script(std::move(script)) {}

  // Throws UsageError "FILE:LINE: ..." when a command fails.
  Step next(ScriptTarget& target);
  // The line of the command being played (0 when none).
  int currentLine() const;

 private:
  // One command from where it stands; returns frames to run, or nothing
  // when the command is done and the next may follow at once.
  std::optional<long> advance(const Command& command, ScriptTarget& target);
  std::optional<long> advanceDrag(const Command& command, ScriptTarget& target);
  std::optional<long> advanceTapMember(const Command& command, ScriptTarget& target);
  void finishCommand();

  Script _script;
  size_t _pc = 0;
  long _phase = 0;  // how far the current command has come
  Point _memberPoint;
};

}  // namespace gunsim
