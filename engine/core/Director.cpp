#include "core/Director.h"

#include <string>

#include "core/ActionManager.h"
#include "core/AutoreleasePool.h"
#include "core/EventDispatcher.h"
#include "core/GLView.h"
#include "core/Log.h"
#include "core/Renderer.h"
#include "core/Scene.h"
#include "core/Scheduler.h"

namespace ge {
namespace {
constexpr Size kDefaultDesignSize{1280, 720};
constexpr double kDefaultInterval = 1.0 / 60.0;
}  // namespace

Director* Director::getInstance() {
  // Never destroyed: nodes released during exit (by the main thread's pool or
  // by other singletons) still find their Director, and the scenes left on the
  // stack need no orderly teardown when the process ends.
  union Holder {
    Director director;
    Holder() : director() {}
    ~Holder() {}
  };
  static Holder holder;
  return &holder.director;
}

Director::Director()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()) {}

Director::~Director() { reset(); }

void Director::dropRequests() {
  _requests.clear();
  tellDispatcher();
  releaseDropped();
}

void Director::releaseDropped() {
  for (Request& request : _dropped) {
    request.scene.reset();
    request.requester.reset();
  }
  _dropped.clear();
}

void Director::reset() {
  dropRequests();
  // Top first: the running scene leaves, then every scene is cleaned up.
  std::vector<RefPtr<Scene>> stack;
  stack.swap(_stack);
  tellDispatcher();
  if (!stack.empty() && stack.back()->isRunning()) stack.back()->onExit();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    (*it)->cleanup();
    it->reset();
  }
  dropRequests();  // made by the leaving scenes
  _scheduler->unscheduleAll();
  _scheduler->setTimeScale(1.0f);
  _actionManager->removeAllActions();
  _eventDispatcher->removeAllEventListeners();
  _eventDispatcher->setEnabled(true);
  _sceneObserver = nullptr;
  setOpenGLView(nullptr);
  _renderer.reset();
  _animating = true;
  _displayStats = false;
  _animationInterval = kDefaultInterval;
  _totalFrames = 0;
}

// --- scene stack ---------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  GE_EXPECT(scene != nullptr, "runWithScene of null");
  queue(SceneChange::Run, scene);
}

void Director::pushScene(Scene* scene) {
  GE_EXPECT(scene != nullptr, "pushScene of null");
  queue(SceneChange::Push, scene);
}

void Director::popScene() { queue(SceneChange::Pop, nullptr); }

void Director::replaceScene(Scene* scene) {
  GE_EXPECT(scene != nullptr, "replaceScene of null");
  queue(SceneChange::Replace, scene);
}

Scene* Director::getRunningScene() const { return _stack.empty() ? nullptr : _stack.back().get(); }

std::vector<Scene*> Director::getSceneStack() const {
  std::vector<Scene*> scenes;
  scenes.reserve(_stack.size());
  for (const RefPtr<Scene>& scene : _stack) scenes.push_back(scene.get());
  return scenes;
}

void Director::tellDispatcher() { _eventDispatcher->setSceneState(getRunningScene(), !_requests.empty()); }

bool Director::inGameCallback() const { return _callbackDepth > 0 || _eventDispatcher->isDispatching(); }

void Director::queue(SceneChange change, Scene* scene) {
  Scene* requester = inGameCallback() ? getRunningScene() : nullptr;
  // A request of the scene on top is applied with that scene still on top,
  // so the stack it would leave is the one it has now.
  if (change == SceneChange::Pop && requester != nullptr && _stack.size() == 1) {
    logAt(LogPriority::Warn, "SCENE", "pop refused: %s is the last scene", requester->getScreenName().c_str());
    return;
  }
  _requests.push_back({change, RefPtr<Scene>(requester), RefPtr<Scene>(scene)});
  tellDispatcher();
}

void Director::applySceneRequests() {
  // Requests made while these are applied (from onEnter, say) wait for the next frame.
  std::vector<Request> requests;
  requests.swap(_requests);
  tellDispatcher();
  for (Request& request : requests) {
    if (apply(request) && _sceneObserver) _sceneObserver(request.change, getRunningScene(), _stack.size());
  }
}

bool Director::apply(Request& request) {
  if (request.requester && request.requester != getRunningScene()) {
    static constexpr const char* kNames[] = {"run", "push", "pop", "replace"};
    const std::string what = request.scene ? " of " + request.scene->getScreenName() : "";
    logAt(LogPriority::Warn, "SCENE", "%s%s dropped: %s asked for it and is no longer on top",
          kNames[static_cast<int>(request.change)], what.c_str(), request.requester->getScreenName().c_str());
    // Kept to the end of the frame: the new scene never ran but may point into
    // its requester, and the pool may hold it too; it must go first.
    _dropped.push_back(std::move(request));
    return false;
  }
  // The requester is on top, so the stack holds it: a scene it pops or
  // replaces ends as the change is applied, as it would without a request.
  request.requester.reset();
  switch (request.change) {
    case SceneChange::Run:
    case SceneChange::Push:
      applyPushOrRun(request);
      return true;
    case SceneChange::Replace:
      applyReplace(request);
      return true;
    case SceneChange::Pop:
      if (_stack.empty()) {
        logAt(LogPriority::Warn, "SCENE", "popScene with no scene");
        return false;
      }
      applyPop();
      return true;
  }
  return false;
}

void Director::applyPushOrRun(const Request& request) {
  Scene* top = getRunningScene();
  if (request.change == SceneChange::Run && top) {
    logAt(LogPriority::Warn, "SCENE", "runWithScene with a running scene; pushed");
  }
  if (top) top->onExit();  // covered: it comes back with onEnter when uncovered
  _stack.push_back(request.scene);
  tellDispatcher();
  request.scene->onEnter();
}

void Director::applyReplace(const Request& request) {
  if (Scene* top = getRunningScene()) {
    top->onExit();
    top->cleanup();
    _stack.back() = request.scene;  // the last reference to the old top may go here
  } else {
    _stack.push_back(request.scene);
  }
  tellDispatcher();
  request.scene->onEnter();
}

void Director::applyPop() {
  Scene* top = getRunningScene();
  top->onExit();
  top->cleanup();
  _stack.pop_back();
  tellDispatcher();
  if (Scene* uncovered = getRunningScene()) uncovered->onEnter();
}

// --- frame loop -------------------------------------------------------------------

void Director::mainLoop(float dt) {
  if (!_animating) return;
  const float scaled = dt * _scheduler->getTimeScale();
  ++_callbackDepth;
  _actionManager->update(scaled);
  _scheduler->update(dt);
  applySceneRequests();
  --_callbackDepth;
  drawScene();
  ++_totalFrames;
  AutoreleasePool::current().clear();
  releaseDropped();
}

void Director::mainLoop() { mainLoop(static_cast<float>(_animationInterval)); }

void Director::stopAnimation() { _animating = false; }

void Director::startAnimation() { _animating = true; }

void Director::setAnimationInterval(double seconds) {
  GE_EXPECT(seconds > 0, "the animation interval must be positive");
  _animationInterval = seconds;
}

// --- display ------------------------------------------------------------------------

void Director::setOpenGLView(GLView* view) { _view.reset(view); }

Size Director::getVisibleSize() const { return _view ? _view->getVisibleSize() : kDefaultDesignSize; }

Vec2 Director::getVisibleOrigin() const { return Vec2::ZERO; }

Size Director::getWinSize() const { return getVisibleSize(); }

Size Director::getWinSizeInPixels() const { return _view ? _view->getFrameSize() : kDefaultDesignSize; }

void Director::drawScene() {
  Scene* scene = getRunningScene();
  if (!_renderer || !scene) return;
  _renderer->beginFrame(Color4B(0, 0, 0, 255));
  scene->visit(*_renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  _renderer->endFrame();
}

}  // namespace ge
