#include "core/Director.h"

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
  for (Request& request : _requests) {
    if (request.scene) request.scene->release();
  }
  _requests.clear();
}

void Director::reset() {
  dropRequests();
  // Top first: the running scene leaves, then every scene is cleaned up.
  std::vector<Scene*> stack;
  stack.swap(_stack);
  if (!stack.empty() && stack.back()->isRunning()) stack.back()->onExit();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    (*it)->cleanup();
    (*it)->release();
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
  scene->retain();
  _requests.push_back({SceneChange::Run, scene});
}

void Director::pushScene(Scene* scene) {
  GE_EXPECT(scene != nullptr, "pushScene of null");
  scene->retain();
  _requests.push_back({SceneChange::Push, scene});
}

void Director::popScene() { _requests.push_back({SceneChange::Pop, nullptr}); }

void Director::replaceScene(Scene* scene) {
  GE_EXPECT(scene != nullptr, "replaceScene of null");
  scene->retain();
  _requests.push_back({SceneChange::Replace, scene});
}

Scene* Director::getRunningScene() const { return _stack.empty() ? nullptr : _stack.back(); }

void Director::applySceneRequests() {
  // Requests made while these are applied (from onEnter, say) wait for the next frame.
  std::vector<Request> requests;
  requests.swap(_requests);
  for (const Request& request : requests) {
    apply(request);
    if (_sceneObserver) _sceneObserver(request.change, getRunningScene(), _stack.size());
  }
}

void Director::apply(const Request& request) {
  Scene* top = getRunningScene();
  switch (request.change) {
    case SceneChange::Run:
    case SceneChange::Push:
      if (request.change == SceneChange::Run && top) log("Director: runWithScene with a running scene; pushed");
      if (top) top->onExit();  // covered: it comes back with onEnter when uncovered
      _stack.push_back(request.scene);
      request.scene->onEnter();
      return;
    case SceneChange::Replace:
      if (top) {
        top->onExit();
        top->cleanup();
        _stack.back() = request.scene;
        top->release();
      } else {
        _stack.push_back(request.scene);
      }
      request.scene->onEnter();
      return;
    case SceneChange::Pop:
      if (!top) {
        log("Director: popScene with no scene");
        return;
      }
      top->onExit();
      top->cleanup();
      _stack.pop_back();
      top->release();
      if (Scene* uncovered = getRunningScene()) uncovered->onEnter();
      return;
  }
}

// --- frame loop -------------------------------------------------------------------

void Director::mainLoop(float dt) {
  if (!_animating) return;
  const float scaled = dt * _scheduler->getTimeScale();
  _actionManager->update(scaled);
  _scheduler->update(dt);
  applySceneRequests();
  drawScene();
  ++_totalFrames;
  AutoreleasePool::current().clear();
}

void Director::mainLoop() { mainLoop(static_cast<float>(_animationInterval)); }

void Director::stopAnimation() { _animating = false; }

void Director::startAnimation() { _animating = true; }

void Director::setAnimationInterval(double seconds) {
  GE_EXPECT(seconds > 0, "the animation interval must be positive");
  _animationInterval = seconds;
}

// --- display ------------------------------------------------------------------------

void Director::setOpenGLView(GLView* view) {
  if (view == _view) return;
  if (view) view->retain();
  if (_view) _view->release();
  _view = view;
}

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
