#pragma once
// Holds the engine log back while the host is not yet sure the run will
// start: a run refused for bad input ends in one line of its own, not in
// the start-up's log lines. Nests: each holder restores the sink it found.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"

namespace gunsim {

class HeldLog {
 public:
  HeldLog();
  // Drops what is still held.
  ~HeldLog();
  HeldLog(const HeldLog&) = delete;
  HeldLog& operator=(const HeldLog&) = delete;

  // How many lines are held; a mark for complaintSince.
  size_t size() const;
  // The text of the first line held since `mark` that `subsystem` wrote at
  // warning priority or above: a reader's own words for what went wrong.
  std::optional<std::string> complaintSince(size_t mark, std::string_view subsystem) const;
  // Gives the log its sink back and writes what was held to it, in order.
  void handOn();

 private:
  struct Line {
    ge::LogPriority priority;
    std::string tag;
    std::string subsystem;
    std::string text;
    bool aboutMachine;
  };
  void release();

  mutable std::mutex _mutex;  // the engine logs from its workers too
  std::vector<Line> _lines;
  ge::LogSink _previous;
  bool _released = false;
};

}  // namespace gunsim
