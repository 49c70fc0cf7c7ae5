#pragma once
// Captures the engine log for one test and restores the previous sink after.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace ge::testjvm {

class LogCapture {
 public:
  // `onLine`, when given, runs for each line as it is written.
  explicit LogCapture(std::function<void(const std::string&)> onLine = {}) : _onLine(std::move(onLine)) {
    _previous = ge::setLogSink([this](ge::LogPriority, std::string_view, std::string_view text) {
      {
        std::lock_guard lock(_mutex);
        _lines.emplace_back(text);
      }
      if (_onLine) _onLine(std::string(text));
    });
  }
  ~LogCapture() { ge::setLogSink(std::move(_previous)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines written since the last take.
  std::vector<std::string> take() {
    std::lock_guard lock(_mutex);
    return std::exchange(_lines, {});
  }

 private:
  std::function<void(const std::string&)> _onLine;
  ge::LogSink _previous;
  std::mutex _mutex;
  std::vector<std::string> _lines;
};

}  // namespace ge::testjvm
