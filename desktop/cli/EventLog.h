#pragma once
// The host's event log: one JSON object a line, in the order things
// happened, each led by "frame" (the frame running, or the last one run,
// when it happened; 0 before the first) and "type". Each line goes to the
// file as it is written, whole or not at all, so a log survives a crash of
// the program and a disk that fills. Writes may come from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "JsonLine.h"
#include "LineFile.h"

namespace gunsim {

class EventLog {
 public:
  // Writes nothing.
  EventLog() = default;
  // Into `file`, as it stands (the host has emptied it).
  explicit EventLog(std::unique_ptr<LineFile> file) : _file(std::move(file)) {}
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool isWriting() const { return _file != nullptr; }
  // The file's failure once a write has failed (nothing is written after
  // it); empty while all is well.
  std::string failure() const { return _file ? _file->failure() : std::string(); }
  void setFrame(uint64_t frame) { _frame.store(frame); }
  uint64_t frame() const { return _frame.load(); }

  // A line with "frame" and "type" filled in; add the rest, then write it.
  JsonLine event(std::string_view type) const;
  void write(const JsonLine& line);
  // A JSON object from the Java side, whose first member is "type": written
  // as it came with "frame" put in front. Anything else is kept as a "log"
  // line tagged "java", so nothing the Java side says is lost.
  void writeJavaEvent(std::string_view json);

  // A launch refused for bad input: `line` becomes the log's one line (what
  // the start-up wrote is taken back, where the log is a file it can cut),
  // and nothing is written after it.
  void refuse(const JsonLine& line);

 private:
  void writeLine(const std::string& text);

  std::unique_ptr<LineFile> _file;
  bool _closed = false;
  std::mutex _mutex;
  std::atomic<uint64_t> _frame{0};
};

}  // namespace gunsim
