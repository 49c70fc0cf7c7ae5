/*
 * Puts its own sink in the engine log's place, keeps a copy of each line under a mutex, and puts
 * the earlier sink back once, in handOn or the destructor.
 */
#include "HeldLog.h"

#include <utility>

namespace gunsim {

HeldLog::HeldLog() {
  _previous = ge::setLogSink([this](const ge::LogLine& line) {
    std::lock_guard lock(_mutex);
    _lines.push_back(
        {line.priority, std::string(line.tag), std::string(line.subsystem), std::string(line.text), line.aboutMachine});
  });
}

HeldLog::~HeldLog() { release(); }

size_t HeldLog::size() const {
  std::lock_guard lock(_mutex);
  return _lines.size();
}

std::optional<std::string> HeldLog::complaintSince(size_t mark, std::string_view subsystem) const {
  std::lock_guard lock(_mutex);
  for (size_t i = mark; i < _lines.size(); ++i) {
    const Line& line = _lines[i];
    if (line.subsystem == subsystem && line.priority >= ge::LogPriority::Warn) return line.text;
  }
  return std::nullopt;
}

void HeldLog::handOn() {
  // The earlier sink goes back first; otherwise writeLog would feed the lines to this holder
  // again.
  release();
  std::vector<Line> lines;
  {
    std::lock_guard lock(_mutex);
    lines.swap(_lines);
  }
  for (const Line& line : lines) ge::writeLog({line.priority, line.tag, line.subsystem, line.text, line.aboutMachine});
}

void HeldLog::release() {
  // The destructor also runs after handOn; a second pass would install the moved-from _previous.
  if (_released) return;
  _released = true;
  ge::setLogSink(std::move(_previous));
}

}  // namespace gunsim
