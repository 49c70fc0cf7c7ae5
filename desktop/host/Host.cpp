#include "Host.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "DataFolderLock.h"
#include "Display.h"
#include "EngineObservers.h"
#include "EventLog.h"
#include "GameLaunch.h"
#include "HeldLog.h"
#include "JavaRuntime.h"
#include "LineFile.h"
#include "LaunchFiles.h"
#include "LibraryNoise.h"
#include "NativeLibrary.h"
#include "Paths.h"
#include "SceneWalk.h"
#include "ScriptRecorder.h"
#include "ScriptSettings.h"
#include "StopSignals.h"
#include "TreeDump.h"
#include "UsageError.h"
#include "ViewInput.h"
#include "core/Application.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Event.h"
#include "core/GLView.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/NullRenderer.h"
#include "core/Renderer.h"
#include "core/Scene.h"
#include "resources/AudioEngine.h"
#include "resources/FileUtils.h"

namespace gunsim {
namespace {

constexpr const char* kViewName = "gunsim";
constexpr unsigned long kFramesPerSecond = 60;
// Whole ticks, rounded up, so that no frame is shorter than 1/60 s: four
// frames are then at least the shot gate's 1/15 s, and a gun that repeats
// every four frames fires every time, as it does on a phone.
constexpr long kTicksPerFrame = (ge::kClocksPerSecond + kFramesPerSecond - 1) / kFramesPerSecond;

std::string absoluteFolder(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
  return withTrailingSlash(ec ? path : absolute.string());
}

bool isExitRequest(std::string_view json) { return json.rfind(R"({"type":"exit")", 0) == 0; }

// A recording without --random-seed still needs one for its replay.
long freshSeed() { return static_cast<long>(std::random_device{}() & 0x7fffffffu); }

// Resident memory in bytes, from the kernel's page counts; 0 when unreadable.
long long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long totalPages = 0, residentPages = 0;
  if (!(statm >> totalPages >> residentPages)) return 0;
  return residentPages * static_cast<long long>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

Host::Host(Options options) : _options(std::move(options)) {}

Host::~Host() { shutdown(); }

int Host::run() {
  try {
    prepareFiles();
    if (!_options.headless) {
      quietLibraryNoise();
      requireWindowDisplay();
    }
    startEngine();
    startJava();
    checkLaunchFiles();
    openDisplay();
    launchGame();
  } catch (const UsageError& refusal) {
    if (_log != nullptr) _log->refuse(refusalLine(*_log, refusal.what()));
    throw;
  } catch (const HostError& failure) {
    // When the machine lets the run down, what the engine said may tell why.
    if (_startupLog != nullptr) _startupLog->handOn();
    if (_log != nullptr) _log->write(refusalLine(*_log, failure.what()));
    throw;
  }
  loop();
  checkOutputs();
  shutdown();
  // The recording's last wait, and the lines the game's teardown logs.
  checkOutputs();
  return 0;
}

void Host::prepareFiles() {
  _assetsDir = _options.assetsDir.empty() ? defaultAssetsDirectory() : _options.assetsDir;
  requireReadableDirectory(_assetsDir, "assets folder");
  _assetsDir = absoluteFolder(_assetsDir);
  _dataDir = _options.dataDir.empty() ? defaultDataDirectory() : _options.dataDir;
  ensureWritableDirectory(_dataDir, "data folder");
  _screenshotDir = _options.screenshotDir.empty() ? "." : _options.screenshotDir;
  if (!_options.screenshotDir.empty()) ensureWritableDirectory(_screenshotDir, "screenshot folder");
  if (!_options.scriptFile.empty()) {
    Script script = loadScript(_options.scriptFile);
    applyScriptSettings(script, _options);
    _script.emplace(std::move(script));
  }
  // Before any output is opened: a second game refused leaves the first one's files alone.
  holdDataFolder(_dataDir);
  openOutputs();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(javaClassPath(), ec)) {
    throw HostError("cannot find the Java classes at " + javaClassPath());
  }
}

// The recording seeds the run, as --random-seed does, so that its replay
// draws the same bottles, shells and spins.
void Host::startRecording() {
  if (!_options.randomSeed) _options.randomSeed = freshSeed();
  _recording = std::make_unique<LineFileStream>(*_recordingFile);
  _recorder = std::make_unique<ScriptRecorder>(*_recording, static_cast<ScriptTarget*>(this));
  _recorder->begin(_options);
  checkOutputs();
}

// A recording and an event log in one file would interleave into something
// neither reader takes, however the two paths reach it (a link, "./" or not).
// Nothing is emptied until both are known apart.
void Host::openOutputs() {
  std::unique_ptr<LineFile> events;
  if (!_options.recordFile.empty()) _recordingFile = LineFile::open(_options.recordFile, "the recording");
  if (!_options.eventLogFile.empty()) events = LineFile::open(_options.eventLogFile, "the event log");
  if (_recordingFile && events && _recordingFile->isSameFileAs(*events)) {
    _recordingFile->discard();
    events->discard();
    throw UsageError("--record " + _options.recordFile + " and --event-log " + _options.eventLogFile +
                     " are one file; a recording and an event log each need their own");
  }
  if (events) events->startEmpty();
  _log = events ? std::make_unique<EventLog>(std::move(events)) : std::make_unique<EventLog>();
  if (_recordingFile) {
    _recordingFile->startEmpty();
    startRecording();
  }
}

void Host::checkOutputs() const {
  if (_recordingFile && _recordingFile->failed()) throw UsageError(_recordingFile->failure());
  if (const std::string failure = _log ? _log->failure() : std::string(); !failure.empty()) throw UsageError(failure);
}

void Host::startEngine() {
  // Before anything opens audio: headless runs play to no device.
  if (_options.headless) setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (framePaced()) {
    // Processor time, which the gun's shot gate reads, follows the frames
    // too; otherwise how fast the machine runs would decide which shots fire.
    ge::setProcessorClock([this] { return ge::clockTicksAtFrame(_frames, kTicksPerFrame); });
    // And so does whether an effect still sounds, which decides whether a
    // stop is reported.
    ge::AudioEngine::setPlaybackClock([this] { return static_cast<double>(_frames) / kFramesPerSecond; });
  }
  // Until the launch has got through what the command line asked for, a run
  // refused for bad input ends in its one line only.
  if (!_log->isWriting()) _startupLog = std::make_unique<HeldLog>();
  ge::FileUtils* files = ge::FileUtils::getInstance();
  files->setSearchPaths({_assetsDir});
  files->setWritablePath(withTrailingSlash(_dataDir));
  _observers = std::make_unique<EngineObservers>(*_log);
  installStopSignals();
}

void Host::startJava() {
  JavaConfig config;
  config.classPath = javaClassPath();
  config.libraryPath = nativeLibraryDirectory();
  config.appVersion = _options.appVersion;
  config.packageName = _options.packageName;
  _java = std::make_unique<JavaRuntime>(config, [this](std::string_view json) { onJavaEvent(json); });
  _java->launch();
  _app = ge::Application::getInstance();
  if (_app == nullptr) throw HostError("the start-up hook made no application object");
}

// After Java is up: a packed tree's index is read under the package name
// Java gives, through the archive hook the start-up hook installed.
void Host::checkLaunchFiles() {
  if (std::optional<std::string> problem = findUnusableLaunchFile(_assetsDir)) throw UsageError(*problem);
}

void Host::openDisplay() {
  _app->initGLContextAttrs();
  const ge::Size frame(static_cast<float>(_options.width), static_cast<float>(_options.height));
  _view = ge::GLView::createWithFrameSize(kViewName, frame);
  if (_view == nullptr) throw HostError("cannot make the view");
  ge::Director* director = ge::Director::getInstance();
  director->setOpenGLView(_view);
  _display = _options.headless ? makeHeadlessDisplay(*_view) : makeWindowDisplay(*_view, kViewName, framePaced());
  director->setRenderer(_display->renderer());
  if (_options.drawEvery != 1) _skipDrawing = std::make_shared<ge::NullRenderer>();
}

void Host::launchGame() {
  gunsim::launchGame(*_app, _options);
  if (_startupLog != nullptr) _startupLog->handOn();
  _startupLog.reset();
}

// Script commands run between frames; a command that spans frames says how
// many to run before it goes on. A headless run ends with its script.
void Host::loop() {
  long framesBeforeScript = 0;
  bool scripting = _script.has_value();
  while (!_quit && !stopSignalled()) {
    // A run whose output has stopped taking lines stops with it.
    checkOutputs();
    _display->pollEvents(*this);
    while (scripting && framesBeforeScript == 0 && !_quit) {
      const ScriptPlayer::Step step = _script->next(input());
      if (step.kind == ScriptPlayer::Step::Kind::RunFrames) {
        framesBeforeScript = step.frames;
      } else {
        scripting = false;
        _quit = step.kind == ScriptPlayer::Step::Kind::Quit || _options.headless;
      }
    }
    if (_quit || (_options.frames && static_cast<long>(_frames) >= *_options.frames)) break;
    runFrame();
    if (framesBeforeScript > 0) --framesBeforeScript;
  }
}

void Host::runFrame() {
  _display->waitForNextFrame(_frames + 1);
  ++_frames;
  if (_recorder) _recorder->frameRan();
  _log->setFrame(_frames);
  ge::Director* director = ge::Director::getInstance();
  const bool drawn = _skipDrawing == nullptr || (_options.drawEvery > 0 && _frames % _options.drawEvery == 0);
  if (!drawn) director->setRenderer(_skipDrawing);
  director->mainLoop();
  // Screenshots between frames draw through the real renderer.
  if (!drawn) director->setRenderer(_display->renderer());
}

// A run refused before it launched ends in its one line, so its teardown
// writes nothing.
void Host::shutdown() {
  if (_recorder) _recorder->finish();
  const bool refused = _startupLog != nullptr;
  _startupLog.reset();
  if (_observers == nullptr && _display == nullptr) return;
  ge::LogSink runLog;
  if (refused) runLog = ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {});
  tearDownGame({_observers, _display, _view, _app});
  if (refused) ge::setLogSink(std::move(runLog));
}

void Host::onJavaEvent(std::string_view json) {
  _log->writeJavaEvent(json);
  if (isExitRequest(json) && !_options.stayOnExit) _quit = true;
}

// Every input goes to the game through the recorder when there is one,
// whatever gave it: the window, or a script's taps, drags and member taps,
// split into touches.
ScriptTarget& Host::input() { return _recorder ? static_cast<ScriptTarget&>(*_recorder) : *this; }

// --- ScriptTarget -------------------------------------------------------------------

void Host::touch(TouchPhase phase, Point at, int id) { touchInFrame(*_view, phase, at, id); }

void Host::keyBack() {
  keyBackHeld(true);
  keyBackHeld(false);
}

void Host::keyBackHeld(bool pressed) { holdBackKey(*_view, pressed); }

void Host::windowTouch(TouchPhase phase, Point at, int id) { input().touch(phase, windowToFrame(*_view, at), id); }

void Host::windowResized(int width, int height) { resizeWindow(*_view, width, height); }

// The app is either in front or not: a second notice of the same is dropped.
void Host::background() {
  if (_inBackground) return;
  _inBackground = true;
  _app->applicationDidEnterBackground();
}

void Host::foreground() {
  if (!_inBackground) return;
  _inBackground = false;
  _app->applicationWillEnterForeground();
}

// Written under a name no screenshot can have (they never start with "."),
// in the same folder, then renamed: a picture cut short by a full disk is
// never left under the name asked for. What stands there and is not a file
// (a pipe that a reader waits on, a device) is written to directly: a rename
// would put a file in its place.
void Host::screenshot(const std::string& fileName) {
  const std::filesystem::path folder(_screenshotDir);
  const std::string path = (folder / fileName).string();
  std::error_code ec;
  const std::filesystem::file_status there = std::filesystem::status(path, ec);
  if (std::filesystem::exists(there) && !std::filesystem::is_regular_file(there)) {
    if (!_display->saveScreenshot(path)) throw std::runtime_error("screenshot: cannot write " + path);
    return;
  }
  const std::string partial = (folder / ("." + fileName + ".partial-" + std::to_string(::getpid()))).string();
  const bool saved = _display->saveScreenshot(partial);
  if (saved) std::filesystem::rename(partial, path, ec);
  if (!saved || ec) {
    std::filesystem::remove(partial, ec);
    throw std::runtime_error("screenshot: cannot write " + path);
  }
}

void Host::stats() {
  _log->write(_log->event("stats")
                  .integer("nodes", static_cast<long long>(ge::Node::getLiveCount()))
                  .integer("rss", residentBytes()));
}

void Host::dumpTree() {
  gunsim::dumpTree(ge::Director::getInstance()->getRunningScene(), *_log, _assetsDir);
}

std::optional<Point> Host::memberCentre(const std::string& name, int nth) {
  return shownMemberCentre(*_view, name, nth);
}

}  // namespace gunsim
