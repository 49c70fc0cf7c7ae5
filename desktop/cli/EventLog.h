#pragma once
// The host's event log: one JSON object a line, in the order things
// happened, each led by "frame" (the frame running, or the last one run,
// when it happened; 0 before the first) and "type". Lines are flushed as
// they are written, so a log survives a crash of the program. Writes may come
// from any thread.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "JsonLine.h"

namespace gunsim {

class EventLog {
 public:
  // Writes nothing.
  EventLog() = default;
  // Truncates or creates `path`; "-" is standard output. Throws UsageError
  // when the file cannot be opened.
  static std::unique_ptr<EventLog> open(const std::string& path);
  // Into a stream the caller owns (tests).
  explicit EventLog(std::FILE* stream) : _stream(stream) {}
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool isWriting() const { return _stream != nullptr; }
  void setFrame(uint64_t frame) { _frame.store(frame); }
  uint64_t frame() const { return _frame.load(); }

  // A line with "frame" and "type" filled in; add the rest, then write it.
  JsonLine event(std::string_view type) const;
  void write(const JsonLine& line);
  // A JSON object from the Java side, whose first member is "type": written
  // as it came with "frame" put in front. Anything else is kept as a "log"
  // line tagged "java", so nothing the Java side says is lost.
  void writeJavaEvent(std::string_view json);

 private:
  void writeLine(const std::string& text);

  std::FILE* _stream = nullptr;
  bool _owned = false;
  std::mutex _mutex;
  std::atomic<uint64_t> _frame{0};
};

}  // namespace gunsim
