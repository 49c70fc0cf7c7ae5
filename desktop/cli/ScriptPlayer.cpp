/*
 * Plays a parsed script step by step, with the caller running the frames in between. next()
 * performs commands on the target until one needs frames to pass, returns that number, and takes
 * up at the same place on the next call. That place is held in _pc, the current command, and
 * _phase, how far a command lasting several frames has come; finishCommand moves both on together.
 */
#include "ScriptPlayer.h"

#include "UsageError.h"

namespace gunsim {
namespace {

TouchPhase touchPhase(CommandKind kind) {
  switch (kind) {
    case CommandKind::TouchDown: return TouchPhase::Down;
    case CommandKind::TouchMove: return TouchPhase::Move;
    case CommandKind::TouchUp: return TouchPhase::Up;
    default: return TouchPhase::Cancel;
  }
}

}  // namespace

ScriptPlayer::Step ScriptPlayer::next(ScriptTarget& target) {
  while (_pc < _script.commands.size()) {
    const Command& command = _script.commands[_pc];
    if (command.kind == CommandKind::Quit) {
      // Quit is handled here because advance can answer just with frames or with "done". The
      // position moves on first, so a further call would carry on with the command after it.
      finishCommand();
      return {Step::Kind::Quit, 0};
    }
    std::optional<long> frames;
    try {
      frames = advance(command, target);
    } catch (const std::runtime_error& failure) {
      // A failing target knows nothing of the script, so file and line are added here. The
      // position is not advanced on a failure.
      throw UsageError(scriptError(_script.fileName, command.line, failure.what()));
    }
    if (frames) return {Step::Kind::RunFrames, *frames};
  }
  return {Step::Kind::Finished, 0};
}

int ScriptPlayer::currentLine() const {
  return _pc < _script.commands.size() ? _script.commands[_pc].line : 0;
}

std::optional<long> ScriptPlayer::advance(const Command& c, ScriptTarget& target) {
  switch (c.kind) {
    case CommandKind::Wait:
      // Finished before the frames have run: the next call comes after them and must start with
      // the following command. With 0 frames the loop in next() continues at once.
      finishCommand();
      if (c.frames > 0) return c.frames;
      return std::nullopt;
    case CommandKind::TouchDown:
    case CommandKind::TouchMove:
    case CommandKind::TouchUp:
    case CommandKind::TouchCancel:
      target.touch(touchPhase(c.kind), {c.x, c.y}, c.touchId);
      break;
    case CommandKind::Tap:
      // Press and release lie one frame apart, so the game gets to run a frame with the finger
      // down.
      if (_phase == 0) {
        target.touch(TouchPhase::Down, {c.x, c.y}, 0);
        _phase = 1;
        return 1;
      }
      target.touch(TouchPhase::Up, {c.x, c.y}, 0);
      break;
    case CommandKind::Drag: return advanceDrag(c, target);
    case CommandKind::TapMember: return advanceTapMember(c, target);
    case CommandKind::KeyBack: target.keyBack(); break;
    case CommandKind::Background: target.background(); break;
    case CommandKind::Foreground: target.foreground(); break;
    case CommandKind::Screenshot: target.screenshot(c.name); break;
    case CommandKind::DumpTree: target.dumpTree(); break;
    case CommandKind::Stats: target.stats(); break;
    case CommandKind::Quit:
    // Applied before the run started.
    case CommandKind::Setting: break;
  }
  finishCommand();
  return std::nullopt;
}

// Down at the start; then `frames` times one frame and a move along the
// line, the last move at the end; then up at the end.
std::optional<long> ScriptPlayer::advanceDrag(const Command& c, ScriptTarget& target) {
  if (_phase == 0) {
    target.touch(TouchPhase::Down, {c.x, c.y}, 0);
  } else {
    // With frames = 2 from x 0 to 100: the first call presses at 0, the second moves to 50 (t =
    // 1/2), the third moves to 100 (t = 1) and releases. That makes three calls with two frames
    // between them. _phase is at least 1 here, and the script parser keeps frames from being 0.
    const float t = static_cast<float>(_phase) / static_cast<float>(c.frames);
    target.touch(TouchPhase::Move, {c.x + (c.x2 - c.x) * t, c.y + (c.y2 - c.y) * t}, 0);
    if (_phase == c.frames) {
      target.touch(TouchPhase::Up, {c.x2, c.y2}, 0);
      finishCommand();
      return std::nullopt;
    }
  }
  ++_phase;
  return 1;
}

std::optional<long> ScriptPlayer::advanceTapMember(const Command& c, ScriptTarget& target) {
  if (_phase == 0) {
    const std::optional<Point> centre = target.memberCentre(c.name, c.nth);
    if (!centre) {
      throw std::runtime_error("tap-member: no shown node number " + std::to_string(c.nth) + " bound as " +
                               quoteWord(c.name) + " in the running scene");
    }
    // Kept for the release: the node may have moved or vanished after the frame in between, and
    // the finger must come up where it went down.
    _memberPoint = *centre;
    target.touch(TouchPhase::Down, _memberPoint, 0);
    _phase = 1;
    return 1;
  }
  target.touch(TouchPhase::Up, _memberPoint, 0);
  finishCommand();
  return std::nullopt;
}

void ScriptPlayer::finishCommand() {
  ++_pc;
  _phase = 0;
}

}  // namespace gunsim
