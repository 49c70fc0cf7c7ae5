/*
 * Turns the calls of a running host into script text. begin writes the settings, and every input
 * then goes through line, which first writes the frames counted since the last input as a wait.
 * finish writes the frames left at the end, so it comes last.
 */
#include "ScriptRecorder.h"

#include <cassert>
#include <charconv>

namespace gunsim {
namespace {

const char* touchWord(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Down: return "touch-down";
    case TouchPhase::Move: return "touch-move";
    case TouchPhase::Up: return "touch-up";
    case TouchPhase::Cancel: return "touch-cancel";
  }
  return "touch-cancel";
}

}  // namespace

void ScriptRecorder::begin(const Options& options) {
  assert(options.randomSeed && "a recording needs a seeded run");
  _out << "# recorded by gunsim; replay: gunsim --headless --script FILE (on the same assets and a data\n"
          "# folder as the recorded run found it)\n";
  _out << "size " << options.width << "x" << options.height << "\n";
  _out << "app-version " << options.appVersion << "\n";
  _out << "seed " << *options.randomSeed << "\n";
  if (options.gun) _out << "gun " << options.gun->type << ":" << options.gun->index << "\n";
  if (options.stayOnExit) _out << "stay-on-exit\n";
  _out.flush();
}

void ScriptRecorder::touch(TouchPhase phase, Point at, int id) {
  line(std::string(touchWord(phase)) + " " + coordinate(at.x) + " " + coordinate(at.y) + " " + std::to_string(id));
}

void ScriptRecorder::finish() {
  flushFrames();
  _out.flush();
}

// The reader takes a double and narrows it, so the float's exact value as a
// double, written shortest, comes back bit for bit.
std::string ScriptRecorder::coordinate(float value) {
  // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars adds no
  // terminator, hence the string is built from the end pointer.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<double>(value));
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

void ScriptRecorder::line(const std::string& text) {
  flushFrames();
  _out << text << "\n";
  _out.flush();
}

void ScriptRecorder::flushFrames() {
  // Inputs given between the same two frames get no wait between them: three frames and then two
  // inputs give "wait 3" followed by both lines.
  if (_framesSinceLast == 0) return;
  _out << "wait " << _framesSinceLast << "\n";
  _framesSinceLast = 0;
}

}  // namespace gunsim
