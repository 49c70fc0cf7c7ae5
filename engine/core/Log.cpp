/*
 * Turns printf-style calls into finished lines of text and hands each line to one replaceable
 * sink, or to stderr when none is set. The logging calls format first through vformat and then go
 * through emit, which picks the sink. The sink is shared state behind one mutex, and the lock
 * covers reading and swapping it but not the call into it.
 */
#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace ge {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

void writeToStderr(LogPriority priority, std::string_view tag, std::string_view text) {
  static constexpr const char* kLetters = "??VDIWE";
  const int p = static_cast<int>(priority);
  // The priority is the index into the letters: Debug is 3 and picks 'D'. Values outside 2 to 6
  // print '?'.
  const char letter = (p >= 2 && p <= 6) ? kLetters[p] : '?';
  std::fprintf(stderr, "%c/%.*s: %.*s\n", letter, static_cast<int>(tag.size()), tag.data(),
               static_cast<int>(text.size()), text.data());
}

void emit(LogPriority priority, std::string_view tag, std::string_view text) {
  LogSink sink;
  {
    std::lock_guard lock(sinkMutex());
    // Copied under the lock and called after its release, so a sink may itself log or call
    // setLogSink without deadlocking.
    sink = currentSink();
  }
  if (sink) {
    sink(priority, tag, text);
  } else {
    writeToStderr(priority, tag, text);
  }
}

}  // namespace

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  // A thread that has already copied the old sink in emit may still call it after this returns.
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The measuring pass uses up the copy, because args can be walked only once and the writing pass
  // needs it.
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  // The extra byte is the terminating null, which lands on the string's own terminator.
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

void logv(const char* fmt, va_list args) {
  emit(LogPriority::Debug, kEngineLogTag, vformat(fmt, args));
}

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logv(fmt, args);
  va_end(args);
}

void androidLog(LogPriority priority, const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  emit(priority, tag ? tag : "", text);
}

void assertionFailed(const char* file, const char* function, int line, const char* message) {
  if (message && *message) log("Assert failed: %s", message);
  androidLog(LogPriority::Error, "ge-assert", "%s function:%s line:%d", file, function, line);
}

void programmerError(const char* file, const char* function, int line, const char* message) {
  androidLog(LogPriority::Error, "ge-assert", "%s function:%s line:%d: %s", file, function, line,
             message ? message : "");
  std::abort();
}

}  // namespace ge
