#pragma once
// The engine log, the Android-log shim and the engine assertion.
//
// Everything goes through one replaceable sink so that tests and the desktop
// host can capture exactly what the game writes. The default sink is stderr.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace ge {

// Android log priorities (android/log.h values).
enum class LogPriority : int { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// The tag the engine's own log lines carry.
inline constexpr std::string_view kEngineLogTag = "ge";

// One line, without a trailing newline.
using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view text)>;

// Replaces the sink; an empty function restores the stderr sink. Returns the previous one.
LogSink setLogSink(LogSink sink);

// The engine log (printf-style), written at debug priority under kEngineLogTag.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// The Android log: a priority and a tag.
void androidLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// printf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* format, va_list args);

// The engine assertion: writes "%s function:%s line:%d" at error priority to the
// Android log and returns; the program goes on. `message` may be null.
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
