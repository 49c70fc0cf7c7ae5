#pragma once
// The game's launch and teardown as every host does them (the desktop's and
// the page's), in one order, so that one script logs the same on both: the
// gun shortcut and the seeded random around the application's launch, and
// the engine taken down while the run's log still hears what it says.

#include <memory>
#include <string>

#include "JsonLine.h"
#include "Options.h"

namespace ge {
class Application;
class GLView;
}  // namespace ge

namespace gunsim {

class Display;
class EngineObservers;
class EventLog;

// Once the view is open: the application launched as the options ask (a
// seed, a gun's screen straight away). Throws UsageError for an unknown gun
// or a gun screen that cannot be built.
void launchGame(ge::Application& app, const Options& options);

// The line that says why a run was refused or failed: standard error's
// line, without "gunsim: ".
JsonLine refusalLine(const EventLog& log, const std::string& why);

// What a run made that its teardown takes down; each is left empty.
struct RunParts {
  std::unique_ptr<EngineObservers>& observers;
  std::unique_ptr<Display>& display;
  ge::GLView*& view;        // the Director's, which goes with it
  ge::Application*& app;    // the run's own
};
// The scene graph goes while the engine is whole, and so do the screens
// that pending picture requests keep alive, so what their destructors log
// goes where the run's log goes; the clocks and random source that frame
// pacing and seeds put in are taken out last.
void tearDownGame(RunParts parts);

}  // namespace gunsim
