#pragma once
// Holds the engine log back while the host is not yet sure the run will
// start: a run refused for bad input ends in one line of its own, not in
// the start-up's log lines. Nests: each holder restores the sink it found.

#include <mutex>
#include <string>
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

  // How many lines are held; a mark for firstSince.
  size_t size() const;
  // The texts of the lines held since `mark`.
  std::vector<std::string> textsSince(size_t mark) const;
  // Gives the log its sink back and writes what was held to it, in order.
  void handOn();

 private:
  struct Line {
    ge::LogPriority priority;
    std::string tag;
    std::string text;
  };
  void release();

  mutable std::mutex _mutex;  // the engine logs from its workers too
  std::vector<Line> _lines;
  ge::LogSink _previous;
  bool _released = false;
};

}  // namespace gunsim
