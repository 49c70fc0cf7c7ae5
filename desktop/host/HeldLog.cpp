/*
 * Keeps engine log lines in memory by taking over the log sink, until handOn writes them out or
 * the destructor drops them. The installed callback captures this object, so the earlier sink must
 * be back before the object goes.
 */
#include "HeldLog.h"

#include <utility>

namespace gunsim {

HeldLog::HeldLog() {
  _previous = ge::setLogSink([this](ge::LogPriority priority, std::string_view tag, std::string_view text) {
    std::lock_guard lock(_mutex);
    _lines.push_back({priority, std::string(tag), std::string(text)});
  });
}

HeldLog::~HeldLog() { release(); }

size_t HeldLog::size() const {
  std::lock_guard lock(_mutex);
  return _lines.size();
}

std::vector<std::string> HeldLog::textsSince(size_t mark) const {
  std::lock_guard lock(_mutex);
  std::vector<std::string> texts;
  for (size_t i = mark; i < _lines.size(); ++i) texts.push_back(_lines[i].text);
  return texts;
}

void HeldLog::handOn() {
  // The sink goes back first, or the lines written below would be collected again.
  release();
  std::vector<Line> lines;
  {
    std::lock_guard lock(_mutex);
    lines.swap(_lines);
  }
  for (const Line& line : lines) ge::androidLog(line.priority, line.tag.c_str(), "%s", line.text.c_str());
}

void HeldLog::release() {
  // The destructor also runs after handOn, when _previous has already been moved from.
  if (_released) return;
  _released = true;
  ge::setLogSink(std::move(_previous));
}

}  // namespace gunsim
