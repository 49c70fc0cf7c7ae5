#pragma once
// The engine log, the Android-log shim and the engine assertion.
//
// Everything goes through one replaceable sink so that tests and the desktop
// host can capture exactly what the game writes. The default sink is stderr.

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ge {

// Android log priorities (android/log.h values).
enum class LogPriority : int { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// The tag the engine's own log lines carry.
inline constexpr std::string_view kEngineLogTag = "ge";

// One line of the log as a sink receives it.
struct LogLine {
  LogPriority priority = LogPriority::Debug;
  std::string_view tag;  // the Android log's tag; kEngineLogTag for the engine log
  // The part of the engine that wrote it ("LAYOUT", "AUDIO"), the text's
  // own first word; empty for the game's texts, which name none.
  std::string_view subsystem;
  std::string_view text;  // the whole line without a trailing newline, "LAYOUT: ..."
  // It tells what the machine the run happens on has or lacks (a driver, a
  // device), not what the run did: the same run elsewhere writes other ones.
  bool aboutMachine = false;
};

using LogSink = std::function<void(const LogLine&)>;
// A sink that wants the text alone, as the Android log shows it.
using LogTextSink = std::function<void(LogPriority, std::string_view tag, std::string_view text)>;

// Replaces the sink; an empty one restores the stderr sink. Returns the previous one.
LogSink setLogSink(LogSink sink);
LogSink setLogSink(LogTextSink sink);
LogSink setLogSink(std::nullptr_t);

// Hands a line to the sink as it stands (a line held back, passed on later).
void writeLog(const LogLine& line);

// The engine log (printf-style) for the game's own texts: debug priority
// under kEngineLogTag, no subsystem.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// An engine subsystem's line, "SUBSYSTEM: " and the formatted text, under
// kEngineLogTag at `priority`.
void logAt(LogPriority priority, const char* subsystem, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same for a line about the machine (LogLine::aboutMachine).
void logMachine(LogPriority priority, const char* subsystem, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The Android log: a priority and a tag.
void androidLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// "error", "warning", "info", "debug" ("verbose" below debug).
std::string_view priorityName(LogPriority priority);

// printf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* format, va_list args);

// The engine assertion: writes its message (when not null) to the engine log
// and "%s function:%s line:%d" to the Android log, both at error priority,
// and returns; the program goes on.
void assertionFailed(const char* file, const char* function, int line, const char* message);

}  // namespace ge

// Data checks that the game relies on: on failure one error line, then carry on.
#define GE_ASSERT(cond, msg)                                              \
  do {                                                                    \
    if (!(cond)) ::ge::assertionFailed(__FILE__, __func__, __LINE__, msg); \
  } while (0)

// Programmer mistakes at an API edge: a message, and in debug builds an abort.
#ifdef NDEBUG
#define GE_EXPECT(cond, msg) GE_ASSERT(cond, msg)
#else
#define GE_EXPECT(cond, msg)                                              \
  do {                                                                    \
    if (!(cond)) ::ge::programmerError(__FILE__, __func__, __LINE__, msg); \
  } while (0)
#endif

namespace ge {
[[noreturn]] void programmerError(const char* file, const char* function, int line, const char* message);
}
