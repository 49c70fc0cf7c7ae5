#pragma once
// The game in a browser page: started the way the desktop host starts it
// (the same options, script player, event log and observers), but driven by
// the page's animation frames instead of a loop of its own, with the page's
// visibility, back button and size coming in through PageEvents.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "FramePacer.h"
#include "Options.h"
#include "ScriptPlayer.h"
#include "WindowEvents.h"

namespace ge {
class Application;
class GLView;
}  // namespace ge

namespace gunsim {

class Display;
class EngineObservers;
class EventLog;

class WebHost : private ScriptTarget, private WindowEvents {
 public:
  // Where the page put the game's files before main ran.
  struct Folders {
    std::string assets;       // the packed archives
    std::string data;         // the settings store, on the page's persistent file system
    std::string screenshots;  // what a script's screenshots write
  };

  WebHost(Options options, Folders folders);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Throws UsageError or HostError, as the desktop host's launch does.
  void launch();
  // The refusal ends the event log, after what the start-up wrote to it (the
  // page's console cannot take lines back, as the desktop's file can).
  void refuseLaunch(const std::string& why);
  // One animation frame of the page, `now` its time stamp in milliseconds.
  // Returns false once the run has ended (script over, the game left).
  bool animationFrame(double now);
  // Takes the game down and writes the run's closing lines.
  void shutdown();

  // --- from the page ---
  void pageHidden(bool hidden);
  void pageBack();
  void pageResized(int width, int height);
  bool running() const { return !_ended; }

 private:
  bool scripted() const { return _script.has_value(); }
  void playFrames(double now);
  void stepScript();
  void runFrame();
  void onBridgeEvent(std::string_view json);

  // --- ScriptTarget ---
  void touch(TouchPhase phase, Point at, int id) override;
  void keyBack() override;
  void background() override;
  void foreground() override;
  void screenshot(const std::string& fileName) override;
  void dumpTree() override;
  std::optional<Point> memberCentre(const std::string& name, int nth) override;

  // --- WindowEvents ---
  void windowTouch(TouchPhase phase, Point at, int id) override;
  void windowBackKey(bool pressed) override;
  // The page's visibility says when the game is in the background; the
  // canvas's focus does not (a click into the developer tools is no pause).
  void windowBackground() override {}
  void windowForeground() override {}
  void windowClosed() override { _quit = true; }
  void windowResized(int width, int height) override;

  Options _options;
  Folders _folders;
  std::optional<ScriptPlayer> _script;
  long _framesBeforeScript = 0;
  std::unique_ptr<EventLog> _log;
  std::unique_ptr<EngineObservers> _observers;
  std::unique_ptr<Display> _display;
  ge::GLView* _view = nullptr;
  ge::Application* _app = nullptr;
  FramePacer _pacer;
  bool _inBackground = false;
  bool _quit = false;
  bool _ended = false;
  unsigned long _frames = 0;
};

}  // namespace gunsim
