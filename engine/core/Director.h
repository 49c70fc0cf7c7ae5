#pragma once
// The Director: one per process. Owns the scene stack, the scheduler, the
// action manager, the event dispatcher, the GL view and the renderer, and runs
// one frame per mainLoop call.
//
// Scene-stack requests (run, push, pop, replace) are queued and applied in
// order during the next frame, after timers and actions and before drawing, so
// a handler that pops and then goes on (requests an ad, logs) finishes
// normally on a screen that is still alive.
//
// Requests that the game's own callbacks make (input listeners, timers,
// actions, main-thread functions, onEnter/onExit while changes are applied)
// belong to the scene on top at that moment, which the request keeps alive.
// Such a request is applied only if that scene is still on top when its turn
// comes; otherwise it is dropped with a "SCENE:" log line. A game callback's
// pop of the last scene is refused when asked. Requests from outside the
// frame (start-up, a host or test between frames) belong to no scene and are
// applied as given. docs/ARCHITECTURE.md ("One frame") has the whole rule.
//
// One frame: timers and actions (scheduler) -> queued scene changes -> draw ->
// the main thread's autorelease pool is drained. Input is dispatched by the
// host before mainLoop, through the GL view.

#include <functional>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace ge {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

enum class SceneChange { Run, Push, Pop, Replace };

class Director {
 public:
  static Director* getInstance();
  // Ends every scene, clears timers, actions, listeners, the view and the
  // renderer, and restores defaults: a fresh engine for the next test or run.
  void reset();

  // --- scene stack ----------------------------------------------------------
  void runWithScene(Scene* scene);
  void pushScene(Scene* scene);
  // From outside the frame, popping the last scene ends the stack (no running
  // scene); a game callback's pop of the last scene is refused.
  void popScene();
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const;
  // Scenes on the stack now (queued requests not counted).
  size_t getSceneStackDepth() const { return _stack.size(); }
  std::vector<Scene*> getSceneStack() const;
  // A change waits for this frame's end: the running scene is about to be
  // covered or removed, so the dispatcher gives it no more input.
  bool isSceneChangeQueued() const { return !_requests.empty(); }
  // Called after each change takes effect (not for dropped or refused ones),
  // with the new top (may be null) and depth.
  using SceneChangeObserver = std::function<void(SceneChange, Scene* top, size_t depth)>;
  void setSceneChangeObserver(SceneChangeObserver observer) { _sceneObserver = std::move(observer); }

  // --- frame loop -------------------------------------------------------------
  // One frame of `dt` seconds; does nothing while the animation is stopped.
  void mainLoop(float dt);
  // mainLoop with the animation interval as dt.
  void mainLoop();
  void stopAnimation();
  void startAnimation();
  bool isAnimating() const { return _animating; }
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return _animationInterval; }
  void setDisplayStats(bool on) { _displayStats = on; }
  bool isDisplayStats() const { return _displayStats; }
  // Frames run since the last reset.
  uint64_t getTotalFrames() const { return _totalFrames; }

  // --- display ------------------------------------------------------------------
  GLView* getOpenGLView() const { return _view.get(); }
  // Retains the view; its design resolution decides the visible size.
  void setOpenGLView(GLView* view);
  // Design points (the whole design area; origin (0,0)).
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  Size getWinSize() const;
  Size getWinSizeInPixels() const;
  // The renderer draws the running scene each frame; none means no drawing.
  void setRenderer(std::shared_ptr<Renderer> renderer) { _renderer = std::move(renderer); }
  Renderer* getRenderer() const { return _renderer.get(); }
  // Draws the running scene now (also done by mainLoop).
  void drawScene();

  // --- services -------------------------------------------------------------------
  Scheduler* getScheduler() const { return _scheduler.get(); }
  ActionManager* getActionManager() const { return _actionManager.get(); }
  EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

 private:
  Director();
  ~Director();
  struct Request {
    SceneChange change;
    // The scene on top when a game callback asked; null when asked from
    // outside the frame. Declared first, so destroyed last: the new scene may
    // point into its requester.
    RefPtr<Scene> requester;
    RefPtr<Scene> scene;  // null for a pop
  };
  void queue(SceneChange change, Scene* scene);
  // Inside the game's callbacks: input dispatch, the frame's timers and
  // actions, scene entry and exit.
  bool inGameCallback() const;
  void applySceneRequests();
  void dropRequests();
  void releaseDropped();
  // After every change of the stack or of the queue.
  void tellDispatcher();
  // Whether the stack changed; a dropped request moves to _dropped.
  bool apply(Request& request);
  void applyPushOrRun(const Request& request);
  void applyReplace(const Request& request);
  void applyPop();

  std::vector<RefPtr<Scene>> _stack;
  std::vector<Request> _requests;
  std::vector<Request> _dropped;  // until the frame's pool is drained
  int _callbackDepth = 0;  // mainLoop's timers, actions and scene changes under way
  SceneChangeObserver _sceneObserver;
  RefPtr<GLView> _view;
  std::shared_ptr<Renderer> _renderer;
  std::unique_ptr<Scheduler> _scheduler;
  std::unique_ptr<ActionManager> _actionManager;
  std::unique_ptr<EventDispatcher> _eventDispatcher;
  bool _animating = true;
  bool _displayStats = false;
  double _animationInterval = 1.0 / 60.0;
  uint64_t _totalFrames = 0;
};

}  // namespace ge
