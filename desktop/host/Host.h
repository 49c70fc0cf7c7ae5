#pragma once
// The desktop host: starts the game the way the phone does (a Java VM, the
// launcher, the application object), then runs its frames in a window or
// headless, feeding it window input or a script, and writes the event log.

#include <memory>
#include <optional>
#include <string>

#include "JsonLine.h"
#include "Options.h"
#include "ScriptPlayer.h"
#include "WindowEvents.h"

namespace ge {
class Application;
class GLView;
class Renderer;
}  // namespace ge

namespace gunsim {

class Display;
class EngineObservers;
class EventLog;
class HeldLog;
class JavaRuntime;
class LineFile;
class LineFileStream;
class ScriptRecorder;

class Host : private ScriptTarget, private WindowEvents {
 public:
  explicit Host(Options options);
  ~Host() override;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Throws UsageError for bad input, HostError when the machine lets us down.
  // Returns the exit status of a run that ended normally.
  int run();

 private:
  void prepareFiles();
  void openOutputs();
  void startRecording();
  // Throws UsageError naming the output a write to which failed.
  void checkOutputs() const;
  // Frames of exactly 1/60 s whose processor time and texture deliveries
  // follow the frame count: headless runs, and recordings, whose replay is
  // headless.
  bool framePaced() const { return _options.headless || _recorder != nullptr; }
  void startEngine();
  void startJava();
  void checkLaunchFiles();
  void openDisplay();
  void launchGame();
  void loop();
  void runFrame();
  void shutdown();
  void onJavaEvent(std::string_view json);
  // Where inputs enter: the recorder when the run records, else the game.
  ScriptTarget& input();

  // --- ScriptTarget ---
  void touch(TouchPhase phase, Point at, int id) override;
  void keyBack() override;
  void keyBackHeld(bool pressed) override;
  void background() override;
  void foreground() override;
  void screenshot(const std::string& fileName) override;
  void dumpTree() override;
  void stats() override;
  std::optional<Point> memberCentre(const std::string& name, int nth) override;

  // --- WindowEvents ---
  void windowTouch(TouchPhase phase, Point at, int id) override;
  void windowBackKey(bool pressed) override { input().keyBackHeld(pressed); }
  void windowBackground() override { input().background(); }
  void windowForeground() override { input().foreground(); }
  void windowClosed() override { _quit = true; }
  void windowResized(int width, int height) override;

  Options _options;
  std::string _assetsDir;
  std::string _dataDir;
  std::string _screenshotDir;
  std::optional<ScriptPlayer> _script;
  std::unique_ptr<EventLog> _log;
  std::unique_ptr<LineFile> _recordingFile;
  std::unique_ptr<LineFileStream> _recording;
  std::unique_ptr<ScriptRecorder> _recorder;
  std::unique_ptr<HeldLog> _startupLog;  // the start-up's lines, until the launch is through
  std::unique_ptr<EngineObservers> _observers;
  std::unique_ptr<JavaRuntime> _java;
  std::unique_ptr<Display> _display;
  std::shared_ptr<ge::Renderer> _skipDrawing;  // stands in on frames not drawn
  ge::GLView* _view = nullptr;  // the Director holds it
  ge::Application* _app = nullptr;
  bool _inBackground = false;
  bool _quit = false;
  unsigned long _frames = 0;
};

}  // namespace gunsim
