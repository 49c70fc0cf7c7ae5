#include "EventLog.h"

#include <json/reader.h>

namespace gunsim {
namespace {

// True when `json` is one object whose first member is "type" with a string:
// then splicing "frame" in front keeps the line valid and leading as documented.
bool isTypedObject(std::string_view json) {
  constexpr std::string_view kTypeFirst = "{\"type\":\"";
  if (json.substr(0, kTypeFirst.size()) != kTypeFirst) return false;
  Json::CharReaderBuilder builder;
  // Strict mode also refuses extra text after the object, which would otherwise be copied into the
  // line.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  // The object test comes first because looking up a member by name is only valid on an object or
  // null.
  return reader->parse(json.data(), json.data() + json.size(), &value, &errors) && value.isObject() &&
         value["type"].isString();
}

}  // namespace

JsonLine EventLog::event(std::string_view type) const {
  JsonLine line;
  line.integer("frame", static_cast<long long>(frame())).text("type", type);
  return line;
}

void EventLog::write(const JsonLine& line) { writeLine(line.str()); }

void EventLog::writeJavaEvent(std::string_view json) {
  if (!isTypedObject(json)) {
    write(event("log").text("tag", "java").text("priority", "warning").text("text", json));
    return;
  }
  writeLine("{\"frame\":" + std::to_string(frame()) + "," + std::string(json.substr(1)));
}

void EventLog::refuse(const JsonLine& line) {
  if (_file == nullptr) return;
  std::lock_guard lock(_mutex);
  if (_closed) return;
  _file->startEmpty();
  _file->write(line.str() + "\n");
  _closed = true;
}

void EventLog::writeLine(const std::string& text) {
  if (_file == nullptr) return;
  std::lock_guard lock(_mutex);
  if (!_closed) _file->write(text + "\n");
}

}  // namespace gunsim
