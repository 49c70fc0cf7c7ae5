/*
 * Turns printf-style calls into LogLine records and hands each to one process-wide sink, or to
 * stderr while none is set. The variadic functions only gather their arguments; the text is built
 * by vformat and leaves through writeLog. A mutex guards the stored sink but is not held while the
 * sink runs. The views in a LogLine point at strings owned by the caller, so a sink that keeps a
 * line must copy its text.
 */
#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace ge {
namespace {

// A function-local static is built on first use, so a log call from another file's static
// initialiser already finds it ready.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

void writeToStderr(const LogLine& line) {
  // Indexed by the priority's value, with two fillers for 0 and 1: Error is 6 and gives 'E'.
  static constexpr const char* kLetters = "??VDIWE";
  const int p = static_cast<int>(line.priority);
  const char letter = (p >= 2 && p <= 6) ? kLetters[p] : '?';
  // A string_view need not end in a null byte, so each length is passed as the precision, which
  // printf takes as an int.
  std::fprintf(stderr, "%c/%.*s: %.*s\n", letter, static_cast<int>(line.tag.size()), line.tag.data(),
               static_cast<int>(line.text.size()), line.text.data());
}

void emit(LogPriority priority, std::string_view subsystem, bool aboutMachine, const char* fmt, va_list args) {
  // Both strings must live until writeLog returns, because the line only views them. Subsystem
  // "AUDIO" with body "ready" gives "AUDIO: ready".
  const std::string body = vformat(fmt, args);
  const std::string text = subsystem.empty() ? body : std::string(subsystem) + ": " + body;
  writeLog({priority, kEngineLogTag, subsystem, text, aboutMachine});
}

}  // namespace

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

LogSink setLogSink(LogTextSink sink) {
  // An empty sink has to be caught before wrapping: the lambda around it would count as set, and
  // calling it would throw instead of falling back to stderr.
  if (!sink) return setLogSink(LogSink());
  return setLogSink(
      LogSink([sink = std::move(sink)](const LogLine& line) { sink(line.priority, line.tag, line.text); }));
}

// Without this overload a plain nullptr would fit both std::function overloads and be ambiguous.
LogSink setLogSink(std::nullptr_t) { return setLogSink(LogSink()); }

void writeLog(const LogLine& line) {
  LogSink sink;
  {
    // The sink is copied under the lock and called after it is freed, so a sink may itself log or
    // replace the sink without deadlocking. A line already on its way can therefore still reach
    // the old sink after setLogSink has returned.
    std::lock_guard lock(sinkMutex());
    sink = currentSink();
  }
  if (sink) {
    sink(line);
  } else {
    writeToStderr(line);
  }
}

std::string_view priorityName(LogPriority priority) {
  switch (priority) {
    case LogPriority::Verbose: return "verbose";
    case LogPriority::Debug: return "debug";
    case LogPriority::Info: return "info";
    case LogPriority::Warn: return "warning";
    case LogPriority::Error: return "error";
  }
  return "debug";
}

std::string vformat(const char* fmt, va_list args) {
  // Measuring uses up a va_list, so it runs on a copy and leaves args for the second pass.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // Covers an empty result (0) and a formatting error (negative); both give an empty string.
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  // The extra byte is for the terminator, which lands on the string's own: "x=%d" with 7 needs 3
  // characters and writes 4 bytes.
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = vformat(fmt, args);
  va_end(args);
  return out;
}

void logv(const char* fmt, va_list args) { emit(LogPriority::Debug, {}, false, fmt, args); }

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logv(fmt, args);
  va_end(args);
}

void logAt(LogPriority priority, const char* subsystem, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  emit(priority, subsystem, false, fmt, args);
  va_end(args);
}

void logMachine(LogPriority priority, const char* subsystem, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  emit(priority, subsystem, true, fmt, args);
  va_end(args);
}

void androidLog(LogPriority priority, const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  // A string_view must not be built from a null pointer, hence the empty tag.
  writeLog({priority, tag ? tag : "", {}, text, false});
}

void assertionFailed(const char* file, const char* function, int line, const char* message) {
  if (message && *message) {
    // The message goes through "%s" so that a percent sign in it stays plain text.
    writeLog({LogPriority::Error, kEngineLogTag, {}, format("Assert failed: %s", message), false});
  }
  androidLog(LogPriority::Error, "ge-assert", "%s function:%s line:%d", file, function, line);
}

void programmerError(const char* file, const char* function, int line, const char* message) {
  androidLog(LogPriority::Error, "ge-assert", "%s function:%s line:%d: %s", file, function, line,
             message ? message : "");
  std::abort();
}

}  // namespace ge
