#include "WebHost.h"

#include <emscripten.h>

#include <SDL.h>

#include <filesystem>

#include "Display.h"
#include "EngineObservers.h"
#include "EventLog.h"
#include "GameLaunch.h"
#include "JavaRuntime.h"
#include "LaunchFiles.h"
#include "LineFile.h"
#include "Paths.h"
#include "SceneWalk.h"
#include "ScriptSettings.h"
#include "Startup.h"
#include "TreeDump.h"
#include "UsageError.h"
#include "ViewInput.h"
#include "core/Application.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/GLView.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "platform/web/AppPackage.h"
#include "resources/AudioEngine.h"
#include "resources/FileUtils.h"
#include "resources/TextureCache.h"
#include "web/WebBridge.h"

namespace gunsim {
namespace {

constexpr const char* kViewName = "gunsim";
constexpr unsigned long kFramesPerSecond = 60;
constexpr double kFrameMs = 1000.0 / kFramesPerSecond;
// As the desktop host counts them: whole ticks, rounded up, so that four
// frames are never less than the gun's 1/15 s shot gate.
constexpr long kTicksPerFrame = (ge::kClocksPerSecond + kFramesPerSecond - 1) / kFramesPerSecond;
// A page that was away (another tab, a debugger stop) does not race through
// the frames it missed: at most this many frames catch up in one animation
// frame, the rest of the time is forgotten.
constexpr int kMostFramesPerAnimationFrame = 4;
// A scripted run plays as fast as the page allows but hands the browser
// back every so often, so the page stays responsive and its log readable.
constexpr double kScriptSliceMs = 12;
// What an interactive animation frame spends decoding pictures before it
// runs the game: the preload's bar moves while the launch's pictures arrive.
constexpr auto kDecodeSlice = std::chrono::milliseconds(6);

bool isExitRequest(std::string_view json) { return json.rfind(R"({"type":"exit")", 0) == 0; }

}  // namespace

WebHost::WebHost(Options options, Folders folders)
    : _options(std::move(options)), _folders(std::move(folders)), _pacer(kFrameMs, kMostFramesPerAnimationFrame) {}

WebHost::~WebHost() { shutdown(); }

void WebHost::launch() {
  if (!_options.scriptFile.empty()) {
    Script script = loadScript(_options.scriptFile);
    applyScriptSettings(script, _options);
    _script.emplace(std::move(script));
  }
  // Standard output is the page's console, a line each.
  std::unique_ptr<LineFile> events = LineFile::open("-", "the event log");
  events->startEmpty();
  _log = std::make_unique<EventLog>(std::move(events));
  if (scripted()) {
    ge::setProcessorClock([this] { return ge::clockTicksAtFrame(_frames, kTicksPerFrame); });
    ge::AudioEngine::setPlaybackClock([this] { return static_cast<double>(_frames) / kFramesPerSecond; });
  }
  ge::FileUtils* files = ge::FileUtils::getInstance();
  files->setSearchPaths({withTrailingSlash(_folders.assets)});
  files->setWritablePath(withTrailingSlash(_folders.data));
  _observers = std::make_unique<EngineObservers>(*_log);
  webbridge::setEventSink([this](std::string_view json) { onBridgeEvent(json); });
  webbridge::setAppVersion(_options.appVersion);
  if (_options.packageName) bigfile_detail::setAppPackageName(*_options.packageName);
  // No threads in the page: the pictures decode between frames instead.
  ge::TextureCache::getInstance()->decodeOnMainThread(true);

  startApplication();
  _app = ge::Application::getInstance();
  if (_app == nullptr) throw HostError("the start-up made no application object");
  if (std::optional<std::string> problem = findUnusableLaunchFile(_folders.assets)) throw UsageError(*problem);

  _app->initGLContextAttrs();
  const ge::Size frame(static_cast<float>(_options.width), static_cast<float>(_options.height));
  _view = ge::GLView::createWithFrameSize(kViewName, frame);
  if (_view == nullptr) throw HostError("cannot make the view");
  ge::Director* director = ge::Director::getInstance();
  director->setOpenGLView(_view);
  // The canvas gets SDL's software renderer, the drawing the desktop's
  // off-screen runs and reference pictures use.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // The page's window is a high-density window as the desktop's is: its
  // size (and the browser's input) in CSS pixels, the canvas and the
  // surface drawn into in the screen's own pixels (the library prefix's SDL
  // sizes the surface so), and the renderer fits the frame into the window
  // and scales once more to those pixels: sharp on a phone or a retina
  // screen, and a script's points mean the same at any pixel ratio.
  _display = makeWindowDisplay(*_view, kViewName, scripted());
  director->setRenderer(_display->renderer());

  launchGame(*_app, _options);
}

void WebHost::refuseLaunch(const std::string& why) {
  if (_log != nullptr && _log->isWriting()) {
    _log->refuse(refusalLine(*_log, why));
  }
}

bool WebHost::animationFrame(double now) {
  if (_ended) return false;
  _display->pollEvents(*this);
  playFrames(now);
  if (_quit) shutdown();
  return !_ended;
}

void WebHost::playFrames(double now) {
  if (scripted()) {
    const double start = emscripten_get_now();
    do {
      stepScript();
      if (_quit) return;
      deliverTexturesInLockstep(_frames + 1);
      runFrame();
      if (_framesBeforeScript > 0) --_framesBeforeScript;
    } while (emscripten_get_now() - start < kScriptSliceMs);
    return;
  }
  if (_inBackground) return;
  for (int frames = _pacer.framesAt(now); frames > 0 && !_quit; --frames) {
    ge::TextureCache::getInstance()->decodeQueued(std::chrono::steady_clock::now() + kDecodeSlice);
    runFrame();
  }
}

// As the desktop host's loop: commands run between frames, and a command
// that spans frames says how many to run before it goes on. The script's end
// ends the run, as a headless one does.
void WebHost::stepScript() {
  while (_framesBeforeScript == 0 && !_quit) {
    const ScriptPlayer::Step step = _script->next(*this);
    if (step.kind == ScriptPlayer::Step::Kind::RunFrames) {
      _framesBeforeScript = step.frames;
    } else {
      _quit = true;
    }
  }
}

void WebHost::runFrame() {
  ++_frames;
  _log->setFrame(_frames);
  ge::Director::getInstance()->mainLoop();
  // A setting written in this frame reaches the page's persistent store now.
  EM_ASM({ if (Module.gunsimFrameDone) Module.gunsimFrameDone(); });
}

// The desktop host's teardown, so the closing lines match.
void WebHost::shutdown() {
  if (_ended) return;
  _ended = true;
  if (_observers == nullptr) return;
  tearDownGame({_observers, _display, _view, _app});
  webbridge::setEventSink({});
  EM_ASM({ if (Module.gunsimEnded) Module.gunsimEnded(); });
}

void WebHost::onBridgeEvent(std::string_view json) {
  _log->writeJavaEvent(json);
  if (isExitRequest(json) && !_options.stayOnExit) _quit = true;
}

void WebHost::pageHidden(bool hidden) {
  if (_ended) return;
  if (hidden) {
    background();
  } else {
    foreground();
  }
}

// The browser's back button is the phone's back key, pressed and let go.
void WebHost::pageBack() {
  if (_ended) return;
  keyBack();
}

void WebHost::pageResized(int width, int height) { windowResized(width, height); }

// --- ScriptTarget: as the desktop host does it ---------------------------------------

void WebHost::touch(TouchPhase phase, Point at, int id) { touchInFrame(*_view, phase, at, id); }

void WebHost::keyBack() {
  holdBackKey(*_view, true);
  holdBackKey(*_view, false);
}

void WebHost::background() {
  if (_inBackground) return;
  _inBackground = true;
  _app->applicationDidEnterBackground();
}

void WebHost::foreground() {
  if (!_inBackground) return;
  _inBackground = false;
  _pacer.restart();
  _app->applicationWillEnterForeground();
}

void WebHost::screenshot(const std::string& fileName) {
  const std::string path = (std::filesystem::path(_folders.screenshots) / fileName).string();
  if (!_display->saveScreenshot(path)) throw std::runtime_error("screenshot: cannot write " + path);
}

void WebHost::dumpTree() { gunsim::dumpTree(ge::Director::getInstance()->getRunningScene(), *_log, withTrailingSlash(_folders.assets)); }

std::optional<Point> WebHost::memberCentre(const std::string& name, int nth) {
  return shownMemberCentre(*_view, name, nth);
}

// --- WindowEvents ------------------------------------------------------------------------

void WebHost::windowTouch(TouchPhase phase, Point at, int id) { touch(phase, windowToFrame(*_view, at), id); }

void WebHost::windowBackKey(bool pressed) { holdBackKey(*_view, pressed); }

void WebHost::windowResized(int width, int height) { resizeWindow(*_view, width, height); }

}  // namespace gunsim
