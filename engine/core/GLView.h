#pragma once
// The view: a frame in pixels, the design resolution laid over it, and the
// translation of window input (pixels, origin top-left) into touches in design
// points (origin bottom-left) dispatched through the Director's event dispatcher.
// This base class is the headless view; the SDL window backend derives from it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace ge {

class Touch;

enum class ResolutionPolicy : int {
  EXACT_FIT = 0,
  NO_BORDER = 1,
  SHOW_ALL = 2,
  // scale = frame height / design height on both axes; design width = ceil(frame width / scale)
  FIXED_HEIGHT = 3,
  FIXED_WIDTH = 4,
};

struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView : public Ref {
 public:
  static GLView* create(const std::string& viewName);
  static GLView* createWithFrameSize(const std::string& viewName, const Size& framePixels);
  ~GLView() override;

  const std::string& getViewName() const { return _viewName; }
  virtual void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return _frameSize; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  // After the policy is applied (FIXED_HEIGHT widens or narrows the width).
  const Size& getDesignResolutionSize() const { return _designSize; }
  ResolutionPolicy getResolutionPolicy() const { return _policy; }
  Size getVisibleSize() const { return _designSize; }
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  // Where the design area lies in the frame, in pixels from the bottom-left
  // (offset from the frame's corner when SHOW_ALL or NO_BORDER centre it).
  Rect getViewportRect() const;

  // The window the frame is shown in, in the units its input arrives in
  // (origin top-left). A window may change its size after the design was
  // fixed: the frame is then fitted into it whole, keeping its aspect,
  // centred, and drawing and touches both go through that fit, so a touch
  // lands on what is drawn under it at every size. Until set, the window is
  // the frame itself.
  void setWindowSize(float width, float height);
  Size getWindowSize() const;
  // Frame pixels to window units: window = frame * scale + origin (top-left).
  float getWindowScale() const { return _windowScale; }
  Vec2 getWindowOrigin() const { return _windowOrigin; }

  // Window units <-> pixels of the frame (both from the top-left): what a
  // window of the frame's own size would have given.
  Vec2 windowToFrame(Vec2 window) const;
  Vec2 frameToWindow(Vec2 frame) const;

  // Window units (origin top-left) <-> design points (origin bottom-left).
  Vec2 pixelsToPoints(Vec2 windowPixels) const;
  Vec2 pointsToPixels(Vec2 points) const;

  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();

  // --- input, in window pixels with origin top-left --------------------------
  void handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& pixels);
  void handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& pixels);
  void handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& pixels);
  void handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& pixels);
  // Key presses and releases go straight to the dispatcher (EventKeyboard).
  // While the Director's animation is stopped the app is frozen: keys, new
  // touches and moves are dropped; the end or cancel of a touch that began
  // before is still delivered, so that no listener keeps a finger down.
  void handleKey(int keyCode, bool pressed);
  // Touches currently down.
  size_t getActiveTouchCount() const { return _touches.size(); }

  // Backends poll their window here; the headless view has nothing to poll.
  virtual void pollEvents() {}
  virtual bool windowShouldClose() const { return false; }
  virtual void end() {}

 protected:
  explicit GLView(std::string viewName);
  void updateDesignResolution();
  void updateWindowFit();

 private:
  enum class Phase { Began, Moved, Ended, Cancelled };
  void dispatchTouches(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& pixels);

  std::string _viewName;
  Size _frameSize{1280, 720};
  Size _requestedDesign{1280, 720};
  Size _designSize{1280, 720};
  ResolutionPolicy _policy = ResolutionPolicy::FIXED_HEIGHT;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  Vec2 _viewportOrigin;  // pixels from the frame's bottom-left
  std::optional<Size> _windowSize;  // none: the window is the frame
  float _windowScale = 1.0f;
  Vec2 _windowOrigin;
  std::map<int, Touch*> _touches;  // by id; each retained
};

}  // namespace ge
