#pragma once
// Helpers that make a layout-bound class's three callbacks short and keep
// their rules in one place, while each class still lists its own members
// and selectors in its own file.
//
//   bool Panel::onAssignMember(Ref* target, const char* name, Node* node) {
//     ge::MemberBinder bind(this, target, name, node);
//     bind("btn_ok", _okButton)          // RefPtr<ControlButton>
//         ("lb_title", _title)           // RefPtr<Label>
//         ("node_anchor", _anchor);      // RefPtr<Node>: any node fits
//     GE_ASSERT(!bind.wrongClass(), "layout member of the wrong class");
//     return bind.claimed();
//   }
//
//   ControlHandler Panel::onResolveControlSelector(Ref* target, const char* name) {
//     return ge::findControlSelector(this, target, name, {{"onOkBtn", &Panel::onOkBtn}});
//   }
//
// The assertion stays in the class's own callback, so its line names that
// file, that function and that line.

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "core/Node.h"
#include "core/Ref.h"
#include "layout/LayoutInterfaces.h"

namespace ge {

class MemberBinder {
 public:
  // Binds nothing unless the target is `self`.
  MemberBinder(const Ref* self, const Ref* target, const char* memberName, Node* node)
      : _name(self == target ? memberName : nullptr), _node(node) {}

  // On an exact, case-sensitive match of the name: a node of class T replaces
  // what the member held (the earlier node is released, the new one kept); a
  // node of another class leaves the member empty and marks wrongClass().
  template <class T>
  MemberBinder& operator()(const char* memberName, RefPtr<T>& member) {
    if (_name == nullptr || std::strcmp(_name, memberName) != 0) return *this;
    _claimed = true;
    T* typed = dynamic_cast<T*>(_node);
    if (typed == nullptr) _wrongClass = true;
    if (member.get() != typed) member.reset(typed);
    return *this;
  }

  // Whether one of the names matched (the member is the class's).
  bool claimed() const { return _claimed; }
  // Whether the matching member's node was of another class.
  bool wrongClass() const { return _wrongClass; }

 private:
  const char* _name = nullptr;
  Node* _node = nullptr;
  bool _claimed = false;
  bool _wrongClass = false;
};

namespace detail {

template <class Handler, class T, class Method, class Bind>
Handler findSelector(T* self, const Ref* target, const char* name,
                     std::initializer_list<std::pair<const char*, Method>> table, Bind bind) {
  if (static_cast<const Ref*>(self) != target) return nullptr;
  for (const auto& [selector, method] : table) {
    if (std::strcmp(selector, name) == 0) return bind(self, method);
  }
  return nullptr;
}

}  // namespace detail

template <class T>
using ControlMethod = void (T::*)(Ref*, Control::EventType);
template <class T>
using MenuItemMethod = void (T::*)(Ref*);
template <class T>
using CallFuncMethod = void (T::*)(Node*);

// The handler of the table entry named `name` bound to `self`, or nothing
// (another target, or a name not in the table).
template <class T>
ControlHandler findControlSelector(T* self, const Ref* target, const char* name,
                                   std::initializer_list<std::pair<const char*, std::type_identity_t<ControlMethod<T>>>> table) {
  return detail::findSelector<ControlHandler>(self, target, name, table, [](T* s, ControlMethod<T> m) {
    return ControlHandler([s, m](Ref* sender, Control::EventType event) { (s->*m)(sender, event); });
  });
}

template <class T>
MenuItemHandler findMenuItemSelector(T* self, const Ref* target, const char* name,
                                     std::initializer_list<std::pair<const char*, std::type_identity_t<MenuItemMethod<T>>>> table) {
  return detail::findSelector<MenuItemHandler>(self, target, name, table, [](T* s, MenuItemMethod<T> m) {
    return MenuItemHandler([s, m](Ref* sender) { (s->*m)(sender); });
  });
}

template <class T>
CallFuncHandler findCallFuncSelector(T* self, const Ref* target, const char* name,
                                     std::initializer_list<std::pair<const char*, std::type_identity_t<CallFuncMethod<T>>>> table) {
  return detail::findSelector<CallFuncHandler>(self, target, name, table, [](T* s, CallFuncMethod<T> m) {
    return CallFuncHandler([s, m](Node* node) { (s->*m)(node); });
  });
}

}  // namespace ge
