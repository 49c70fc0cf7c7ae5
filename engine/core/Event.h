#pragma once
// Events carried by the dispatcher.

#include <vector>

#include "core/Ref.h"

namespace ge {

class Node;
class Touch;

class Event {
 public:
  enum class Type { Touch, Keyboard, Custom };
  explicit Event(Type type) : _type(type) {}
  virtual ~Event() = default;
  Type getType() const { return _type; }
  // Listeners after the current one do not hear this event.
  void stopPropagation() { _stopped = true; }
  bool isStopped() const { return _stopped; }
  // The node of the listener that is hearing the event (null for fixed priority).
  Node* getCurrentTarget() const { return _currentTarget; }
  void setCurrentTarget(Node* n) { _currentTarget = n; }

 private:
  Type _type;
  bool _stopped = false;
  Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
  EventTouch(EventCode code, std::vector<Touch*> touches)
      : Event(Type::Touch), _code(code), _touches(std::move(touches)) {}
  EventCode getEventCode() const { return _code; }
  const std::vector<Touch*>& getTouches() const { return _touches; }

 private:
  EventCode _code;
  std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
 public:
  // Key codes as the engine numbers them; the Android back key is KEY_BACK (6).
  enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_PAUSE = 1,
    KEY_SCROLL_LOCK = 2,
    KEY_PRINT = 3,
    KEY_SYSREQ = 4,
    KEY_BREAK = 5,
    KEY_BACK = 6,
    KEY_ESCAPE = 6,
    KEY_BACKSPACE = 7,
    KEY_TAB = 8,
    KEY_BACK_TAB = 9,
    KEY_RETURN = 10,
    KEY_MENU = 15,
    KEY_SPACE = 59,
  };
  EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), _code(code), _pressed(pressed) {}
  KeyCode getKeyCode() const { return _code; }
  bool isPressed() const { return _pressed; }

 private:
  KeyCode _code;
  bool _pressed;
};

}  // namespace ge
