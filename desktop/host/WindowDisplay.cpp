// A window at 60 frames a second. Mouse and touch-screen fingers become
// touches, Escape, Backspace and the system back key the back key;
// minimising or losing focus sends the app to the background, restoring it
// brings it back.

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "Display.h"
#include "JavaRuntime.h"
#include "WindowEvents.h"
#include "core/Director.h"
#include "core/GLView.h"
#include "render/WindowRenderer.h"

namespace gunsim {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kMouseTouchId = 0;

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

// Keeps three things between calls: the renderer that owns the window, shared with the base's
// _renderer; the time the next frame is due, in performance counter ticks; and the touch id of
// each finger now down.
class WindowDisplay : public Display {
 public:
  WindowDisplay(ge::GLView& view, const std::string& title, bool lockstep) : _lockstep(lockstep) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      throw HostError(std::string("cannot start SDL video: ") + SDL_GetError());
    }
    // The video subsystem has to be up before the renderer can make its window.
    _window = std::make_shared<ge::WindowRenderer>(title, view);
    if (!_window->isValid()) throw HostError(std::string("cannot open the window: ") + SDL_GetError());
    _renderer = _window;
    _next = SDL_GetPerformanceCounter();
  }

  ~WindowDisplay() override {
    // Both pointers share one renderer, so both must let go for it to be destroyed here.
    _renderer.reset();
    _window.reset();
  }

  void pollEvents(WindowEvents& sink) override {
    // Drains the queue, so a press and a release that came between two frames are both delivered,
    // in order, in one call.
    for (SDL_Event e; SDL_PollEvent(&e) != 0;) handle(e, sink);
  }

  void waitForNextFrame(unsigned long frame) override {
    if (_lockstep) deliverTexturesInLockstep(frame);
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // Counted from the last due time, not from now, so a late wake shortens the next wait instead
    // of slowing the rate. At 1,000,000,000 ticks a second the step is 16,666,666.
    _next += static_cast<Uint64>(kFrameSeconds * frequency);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= _next) {
      // Behind (a slow frame, a debugger): start afresh rather than racing to catch up.
      _next = now;
      return;
    }
    // SDL_Delay takes whole milliseconds, so 16.6 becomes 16. The lost part does not add up,
    // because the next due time is still reckoned from _next.
    SDL_Delay(static_cast<Uint32>(static_cast<double>(_next - now) * 1000.0 / frequency));
  }

  bool saveScreenshot(const std::string& path) override {
    bool saved = false;
    // The callback writes to a local by reference, so the request must be answered within the
    // drawScene() below. If it is not called by then, the result is false.
    _window->requestScreenshot(path, [&saved](bool ok) { saved = ok; });
    ge::Director::getInstance()->drawScene();
    return saved;
  }

 private:
  void handle(const SDL_Event& e, WindowEvents& sink) {
    switch (e.type) {
      case SDL_QUIT: sink.windowClosed(); break;
      case SDL_WINDOWEVENT: handleWindow(e.window, sink); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Key repeats are skipped, so holding the key gives one press and one release.
        if (!e.key.repeat && isBackKey(e.key.keysym.sym)) sink.windowBackKey(e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: handleMouseButton(e.button, sink); break;
      case SDL_MOUSEMOTION:
        // Motion without the left button held is a hover, which has no counterpart among touches.
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK) != 0) {
          sink.windowTouch(TouchPhase::Move, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                           kMouseTouchId);
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: handleFinger(e.tfinger, sink); break;
      default: break;
    }
  }

  void handleWindow(const SDL_WindowEvent& w, WindowEvents& sink) {
    switch (w.event) {
      // Two events lead to each call here and below, so the sink can be told of the same state
      // twice in a row and must bear it.
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_FOCUS_LOST: sink.windowBackground(); break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_FOCUS_GAINED: sink.windowForeground(); break;
      case SDL_WINDOWEVENT_CLOSE: sink.windowClosed(); break;
      // Before any touch that follows it in the queue is read against the old size.
      case SDL_WINDOWEVENT_SIZE_CHANGED: sink.windowResized(w.data1, w.data2); break;
      // Unchanged frames are not presented, so what the display lost is drawn anew.
      case SDL_WINDOWEVENT_EXPOSED: _window->redrawNextFrame(); break;
      default: break;
    }
  }

  // Touch screens also send made-up mouse events; the fingers count, not those.
  void handleMouseButton(const SDL_MouseButtonEvent& b, WindowEvents& sink) {
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
    const TouchPhase phase = b.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Down : TouchPhase::Up;
    sink.windowTouch(phase, {static_cast<float>(b.x), static_cast<float>(b.y)}, kMouseTouchId);
  }

  // Fingers get small ids from 1 up (0 is the mouse), reused once lifted.
  void handleFinger(const SDL_TouchFingerEvent& f, WindowEvents& sink) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window->getWindow(), &width, &height);
    // SDL gives finger positions as fractions of the window: 0.5 across a window 800 wide is 400,
    // the same units as the mouse events.
    const Point at{f.x * static_cast<float>(width), f.y * static_cast<float>(height)};
    if (f.type == SDL_FINGERDOWN) {
      const int id = freeFingerId();
      _fingers[f.fingerId] = id;
      sink.windowTouch(TouchPhase::Down, at, id);
      return;
    }
    auto found = _fingers.find(f.fingerId);
    // A finger whose press was not recorded here has no id, so its moves and its release are
    // ignored.
    if (found == _fingers.end()) return;
    const int id = found->second;
    // The id was copied out first, since erasing invalidates the iterator. The id is free again
    // for the next finger.
    if (f.type == SDL_FINGERUP) _fingers.erase(found);
    sink.windowTouch(f.type == SDL_FINGERUP ? TouchPhase::Up : TouchPhase::Move, at, id);
  }

  int freeFingerId() const {
    // Gives the smallest id not in use: with 1 and 3 taken it is 2. The loop ends because n
    // fingers can take at most n ids.
    for (int id = kMouseTouchId + 1;; ++id) {
      bool taken = false;
      for (const auto& [finger, used] : _fingers) taken = taken || used == id;
      if (!taken) return id;
    }
  }

  std::shared_ptr<ge::WindowRenderer> _window;
  std::map<SDL_FingerID, int> _fingers;
  Uint64 _next = 0;
  bool _lockstep = false;
};

// SDL_VIDEODRIVER is a comma-separated list, read without regard to case.
bool namedInVideoDriverVariable(const std::string& driver) {
  const char* value = std::getenv("SDL_VIDEODRIVER");
  if (value == nullptr) return false;
  const std::string names(value);
  for (size_t start = 0; start <= names.size();) {
    // The last name has no comma after it, so npos is cut to the length. "x11,dummy" gives 0 to 3,
    // then 4 to 9, and the next start, 10, ends the loop.
    const size_t end = std::min(names.find(',', start), names.size());
    const std::string name = names.substr(start, end - start);
    if (SDL_strcasecmp(name.c_str(), driver.c_str()) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string noDisplay(const std::string& why) {
  return "no display to show a window on (" + why + "); --headless plays without one";
}

}  // namespace

void requireWindowDisplay() {
  // On success video stays started. SDL counts the starts of a subsystem, so the window's own
  // start later only adds to the count.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw HostError(noDisplay(std::string("SDL: ") + SDL_GetError()));
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current != nullptr ? current : "";
  for (const char* showsNothing : {"offscreen", "dummy", "evdev"}) {
    // A driver that shows nothing is refused only when SDL fell back to it: "dummy" named in
    // SDL_VIDEODRIVER passes, the same driver unasked for does not.
    if (SDL_strcasecmp(driver.c_str(), showsNothing) == 0 && !namedInVideoDriverVariable(driver)) {
      // Undoes the start above before throwing. The driver's name was copied into a string
      // beforehand, so the message can still use it.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw HostError(noDisplay("SDL found only its \"" + driver + "\" driver, which shows nothing"));
    }
  }
}

std::unique_ptr<Display> makeWindowDisplay(ge::GLView& view, const std::string& title, bool lockstep) {
  return std::make_unique<WindowDisplay>(view, title, lockstep);
}

}  // namespace gunsim
