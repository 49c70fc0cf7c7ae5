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

  // Until the launch is through, lines wait in memory, in order: a launch
  // that is refused leaves its refusal as the log's one line, not the
  // start-up's lines (refuse), and one that gets through writes them all
  // (release).
  void hold();
  void release();
  // Drops what waits, writes `line`, and nothing after it.
  void refuse(const JsonLine& line);

 private:
  void writeLine(const std::string& text);

  std::unique_ptr<LineFile> _file;
  bool _holding = false;
  bool _closed = false;
  std::string _held;
  std::mutex _mutex;
  std::atomic<uint64_t> _frame{0};
};

}  // namespace gunsim
