#pragma once
// The host's script: one command a line, "#" starts a comment. The whole
// file is checked before the run starts; see docs/host.md for the language.

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace gunsim {

enum class CommandKind {
  Wait,         // frames
  TouchDown,    // x, y, touchId
  TouchMove,
  TouchUp,
  TouchCancel,
  Tap,          // x, y
  Drag,         // x, y, x2, y2, frames
  TapMember,    // name, nth
  KeyBack,
  Background,
  Foreground,
  Screenshot,   // name (a file name ending in ".png")
  DumpTree,
  Stats,        // live nodes and resident memory, as one event-log line
  Quit,
  // A setting of the run itself, which a recording starts with: name is its
  // word, value its text ("" for a flag). The host applies them before the
  // launch (ScriptSettings.h); playing skips them.
  Setting,
};

struct Command {
  int line = 0;
  CommandKind kind = CommandKind::Wait;
  long frames = 0;
  float x = 0, y = 0, x2 = 0, y2 = 0;
  int touchId = 0;
  std::string name;
  int nth = 1;
  std::string value;
};

struct Script {
  std::string fileName;
  std::vector<Command> commands;
};

// Frames a wait-seconds lasts: the nearest whole number of 1/60 s frames.
long framesForSeconds(double seconds);

// Throws UsageError "FILE:LINE: message" at the first bad line.
Script parseScript(std::istream& in, const std::string& fileName);
// Also throws UsageError when the file cannot be read.
Script loadScript(const std::string& path);

// A word as an error quotes it: in single quotes, its first 80 bytes, every
// byte outside printable ASCII as \xNN, and "..." after the quote when cut.
std::string quoteWord(std::string_view word);
// Every byte outside printable ASCII as \xNN.
std::string escapeControlBytes(std::string_view text);

// "FILE:LINE: message", the form every script error takes; the message's
// bytes outside printable ASCII are escaped.
std::string scriptError(const std::string& fileName, int line, const std::string& message);

}  // namespace gunsim
