#pragma once
// Shared fixture for the core's tests: a fresh engine per test with a running
// scene, and a node that records its lifecycle calls.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "testing/HeadlessDriver.h"

namespace ge::coretest {

// Appends "<name>:<call>" to a shared log.
class RecordingNode : public Node {
 public:
  static RecordingNode* create(std::string name, std::vector<std::string>* log) {
    auto* node = createRef<RecordingNode>();
    node->_label = std::move(name);
    node->_log = log;
    return node;
  }
  void onEnter() override {
    record("enter");
    if (onEnterHook) onEnterHook();
    Node::onEnter();
  }
  void onExit() override {
    Node::onExit();
    record("exit");
  }
  void cleanup() override {
    record("cleanup");
    Node::cleanup();
  }
  std::function<void()> onEnterHook;

 private:
  void record(const char* what) {
    if (_log) _log->push_back(_label + ":" + what);
  }
  std::string _label;
  std::vector<std::string>* _log = nullptr;
};

class RecordingScene : public Scene {
 public:
  static RecordingScene* create(std::string name, std::vector<std::string>* log) {
    auto* scene = createRef<RecordingScene>();
    scene->_label = std::move(name);
    scene->_log = log;
    return scene;
  }
  void onEnter() override {
    _log->push_back(_label + ":enter");
    Scene::onEnter();
  }
  void onExit() override {
    Scene::onExit();
    _log->push_back(_label + ":exit");
  }
  void cleanup() override {
    _log->push_back(_label + ":cleanup");
    Scene::cleanup();
  }
  ~RecordingScene() override {
    if (_log) _log->push_back(_label + ":destroyed");
  }

 private:
  std::string _label;
  std::vector<std::string>* _log = nullptr;
};

// The engine log's lines that start with `prefix` ("SCENE:", "INPUT:"),
// for as long as it lives.
class LogCapture {
 public:
  explicit LogCapture(std::string prefix) : _prefix(std::move(prefix)) {
    setLogSink([this](LogPriority, std::string_view, std::string_view text) {
      if (text.starts_with(_prefix)) _lines.emplace_back(text);
    });
  }
  ~LogCapture() { setLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // The lines so far; the capture starts again empty.
  std::vector<std::string> take() { return std::exchange(_lines, {}); }

 private:
  std::string _prefix;
  std::vector<std::string> _lines;
};

// A fresh engine with one running scene.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    driver.step();
  }
  // Everything made by the test ends here, while `log` still exists.
  void TearDown() override {
    Director::getInstance()->reset();
    AutoreleasePool::current().clear();
  }

  std::vector<std::string> log;
  ge::testing::HeadlessDriver driver;
  Scene* scene = nullptr;
};

}  // namespace ge::coretest
