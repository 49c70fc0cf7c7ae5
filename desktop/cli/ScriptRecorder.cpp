/*
 * Writes what a run does as a script, while passing the calls on to another target if there is
 * one. begin() must come first, because it writes the settings the replay starts with, and
 * finish() last, for the frames still pending. In between, a command's line is written before the
 * call is forwarded, preceded by a wait for the frames counted since the line before.
 */
#include "ScriptRecorder.h"

#include <cassert>
#include <charconv>
#include "core/Charconv.h"

#include "OptionTable.h"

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
  for (const OptionSpec& spec : optionTable()) {
    // The other rows have an empty write function, and calling one would throw
    // std::bad_function_call.
    if (!spec.isSetting()) continue;
    const std::optional<std::string> value = spec.write(options);
    if (!value) continue;
    _out << spec.word;
    // A flag's value is "", so its word stands alone, as in "stay-on-exit"; other settings give
    // lines such as "size 1280x720".
    if (!spec.isFlag()) _out << " " << *value;
    _out << "\n";
  }
  _out.flush();
}

void ScriptRecorder::touch(TouchPhase phase, Point at, int id) {
  line(std::string(touchWord(phase)) + " " + coordinate(at.x) + " " + coordinate(at.y) + " " + std::to_string(id));
  if (_next) _next->touch(phase, at, id);
}

void ScriptRecorder::keyBack() {
  line("key back");
  if (_next) _next->keyBack();
}

void ScriptRecorder::keyBackHeld(bool pressed) {
  // In a script "key back" is press and release in one, so writing the release too would replay
  // the key twice. The target still gets both.
  if (pressed) line("key back");
  if (_next) _next->keyBackHeld(pressed);
}

void ScriptRecorder::background() {
  // Repeated calls are forwarded but written once, so the script alternates between background and
  // foreground.
  if (!_inBackground) line("background");
  _inBackground = true;
  if (_next) _next->background();
}

void ScriptRecorder::foreground() {
  if (_inBackground) line("foreground");
  _inBackground = false;
  if (_next) _next->foreground();
}

void ScriptRecorder::screenshot(const std::string& fileName) {
  line("screenshot " + fileName);
  if (_next) _next->screenshot(fileName);
}

void ScriptRecorder::dumpTree() {
  line("dump-tree");
  if (_next) _next->dumpTree();
}

void ScriptRecorder::stats() {
  line("stats");
  if (_next) _next->stats();
}

// A question rather than an action, so nothing is written. A tap-member played through the
// recorder shows up as the touches at the point found.
std::optional<Point> ScriptRecorder::memberCentre(const std::string& name, int nth) {
  return _next ? _next->memberCentre(name, nth) : std::nullopt;
}

void ScriptRecorder::finish() {
  // Frames run after the last command have no later line to bring them out, so the closing wait is
  // written here.
  flushFrames();
  _out.flush();
}

// The reader takes a double and narrows it, so the float's exact value as a
// double, written shortest, comes back bit for bit.
std::string ScriptRecorder::coordinate(float value) {
  // For example, 0.1f is written as 0.10000000149011612, which narrows back to the same float.
  char text[32];
  const auto [end, ec] = ge::toChars(text, text + sizeof text, static_cast<double>(value));
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

void ScriptRecorder::line(const std::string& text) {
  // The wait must precede the command, or the replay would perform it too early. Flushing after
  // the line keeps the recording usable up to here if the run ends abruptly.
  flushFrames();
  _out << text << "\n";
  _out.flush();
}

void ScriptRecorder::flushFrames() {
  if (_framesSinceLast == 0) return;
  _out << "wait " << _framesSinceLast << "\n";
  // Reset so that the same frames are not waited for twice.
  _framesSinceLast = 0;
}

}  // namespace gunsim
