/*
 * Turns what the engine reports through four callbacks into event-log lines. The constructor
 * installs them, and each builds a line with the log's event() and writes it at once. They hold a
 * reference to the log, not to this object, so the log must outlive them. The scene, sound and
 * setting callbacks go in whether or not the log is writing; the engine's log sink is taken only
 * when it is.
 */
#include "EngineObservers.h"

#include <string>

#include "EventLog.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "resources/AudioEngine.h"
#include "resources/UserDefault.h"
#include "resources/Value.h"

namespace gunsim {
namespace {

const char* sceneAction(ge::SceneChange change) {
  switch (change) {
    case ge::SceneChange::Run: return "run";
    case ge::SceneChange::Push: return "push";
    case ge::SceneChange::Pop: return "pop";
    case ge::SceneChange::Replace: return "replace";
  }
  return "?";
}

// Keeps the value's own type, so a stored integer 1 and a stored string "1" stay apart in the log;
// types without a case here go out as text.
void addSettingValue(JsonLine& line, const ge::Value& value) {
  switch (value.getType()) {
    case ge::Value::Type::BOOLEAN: line.boolean("value", value.asBool()); break;
    case ge::Value::Type::INTEGER: line.integer("value", value.asInt()); break;
    case ge::Value::Type::FLOAT:
    case ge::Value::Type::DOUBLE: line.number("value", value.asDouble()); break;
    case ge::Value::Type::NONE: line.null("value"); break;
    default: line.text("value", value.asString()); break;
  }
}

}  // namespace

EngineObservers::EngineObservers(EventLog& log) : _log(log) {
  if (_log.isWriting()) {
    ge::setLogSink([&log](const ge::LogLine& entry) {
      // What the machine has or lacks is kept apart from what the game did,
      // so that two runs of one game on two machines compare equal without it.
      JsonLine line = log.event(entry.aboutMachine ? "machine" : "log");
      // The engine's own lines are the common case; other Android-log tags
      // ("main", the assertion's) are named.
      if (entry.tag != ge::kEngineLogTag) line.text("tag", entry.tag);
      if (!entry.subsystem.empty()) line.text("subsystem", entry.subsystem);
      line.text("priority", ge::priorityName(entry.priority));
      log.write(line.text("text", entry.text));
    });
  }
  ge::AudioEngine::getInstance()->setObserver([&log](const ge::AudioEvent& e) {
    log.write(log.event("sound")
                  .text("action", e.action == ge::AudioEvent::Action::Play ? "play" : "stop")
                  .text("file", e.file)
                  .integer("id", e.id));
  });
  ge::Director::getInstance()->setSceneChangeObserver([&log](ge::SceneChange change, ge::Scene* top, size_t depth) {
    JsonLine line = log.event("scene");
    line.text("action", sceneAction(change));
    if (top != nullptr) {
      line.text("top", top->getScreenName());
    } else {
      line.null("top");
    }
    log.write(line.integer("depth", static_cast<long long>(depth)));
  });
  ge::UserDefault::getInstance()->setWriteObserver([&log](const std::string& key, const ge::Value& value) {
    JsonLine line = log.event("setting");
    line.text("key", key);
    addSettingValue(line, value);
    log.write(line);
  });
}

EngineObservers::~EngineObservers() {
  stopObservingPlay();
  // Same condition as in the constructor: when the log is not writing, the sink in place is
  // someone else's, such as a HeldLog's, and must stay.
  if (_log.isWriting()) ge::setLogSink(nullptr);
}

// tearDownGame calls this before it resets the Director, and the destructor calls it again; the
// second call only puts empty observers where empty ones already are.
void EngineObservers::stopObservingPlay() {
  ge::UserDefault::getInstance()->setWriteObserver({});
  ge::Director::getInstance()->setSceneChangeObserver({});
  ge::AudioEngine::getInstance()->setObserver({});
}

}  // namespace gunsim
