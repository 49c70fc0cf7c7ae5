#pragma once
// The Java side of the desktop build: a VM made in-process, handed to the
// engine, and the launcher that loads the game's library and calls its
// start-up hook, as the app's activity does on a phone.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gunsim {

// The VM could not be made or the launcher failed: not the user's input.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

struct JavaConfig {
  std::string classPath;    // the jar with the launcher and the helper class
  std::string libraryPath;  // the folder of the game's shared library
  int appVersion = 10;
  std::optional<std::string> packageName;
};

class JavaRuntime {
 public:
  // Receives every event of the helper class, one JSON object each, on the
  // thread that made the call (the game's main thread).
  using EventHandler = std::function<void(std::string_view json)>;

  // Makes the VM (once per process). Throws HostError.
  JavaRuntime(const JavaConfig& config, EventHandler onEvent);
  ~JavaRuntime();
  JavaRuntime(const JavaRuntime&) = delete;
  JavaRuntime& operator=(const JavaRuntime&) = delete;

  // Runs the launcher: the library is loaded and the application object
  // made. Throws HostError when Java throws.
  void launch();
};

}  // namespace gunsim
