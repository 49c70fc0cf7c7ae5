#pragma once
// What the window hands to the host: touches in window pixels (origin
// top-left), the back key, the app's trips to the background and back, a new
// window size, and the end of the run.

#include "ScriptPlayer.h"

namespace gunsim {

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void windowTouch(TouchPhase phase, Point at, int id) = 0;
  virtual void windowBackKey(bool pressed) = 0;
  virtual void windowBackground() = 0;
  virtual void windowForeground() = 0;
  // In the window's own units, the ones its touches come in.
  virtual void windowResized(int width, int height) = 0;
  virtual void windowClosed() = 0;
};

}  // namespace gunsim
