#include "core/ActionManager.h"

#include <algorithm>
#include <cstdint>

#include "core/Action.h"
#include "core/Log.h"
#include "core/Node.h"

namespace ge {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  GE_EXPECT(action != nullptr && target != nullptr, "addAction needs an action and a target");
  GE_EXPECT(action->getTarget() == nullptr, "the action is already running; clone() it to run it again");
  // Outside the update nothing holds a slot, so dead ones may go here too;
  // this bounds them when targets come and go between frames.
  if (!_updating && _dead > 32 && _dead * 2 > _elements.size()) compact();
  auto [it, inserted] = _slots.try_emplace(target, _elements.size());
  if (inserted) _elements.push_back(Element{target, nullptr, {}, paused});
  Element& element = _elements[it->second];
  element.actions.emplace_back(action);
  element.first = element.actions.front().get();
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (action == nullptr) return;
  Node* target = action->getOriginalTarget();
  Element* element = find(target);
  if (!element) return;
  RefPtr<Action> keep(action);
  if (!detach(action, *element)) return;
  action->stop();
  auto it = _slots.find(target);
  if (it != _slots.end()) eraseIfEmpty(it->second);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = _slots.find(target);
  if (it == _slots.end()) return;
  // The slot is emptied first, so that stop() callbacks find nothing left to remove.
  const size_t slot = it->second;
  std::vector<RefPtr<Action>> actions = std::move(_elements[slot].actions);
  kill(slot);
  for (RefPtr<Action>& action : actions) action->stop();
  for (RefPtr<Action>& action : actions) let(action);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  GE_EXPECT(tag != Action::INVALID_TAG, "removeActionByTag with the invalid tag");
  if (Action* action = getActionByTag(tag, target)) removeAction(action);
}

void ActionManager::removeAllActions() {
  std::vector<Node*> targets;
  targets.reserve(_slots.size());
  for (const Element& element : _elements) {
    if (element.target) targets.push_back(const_cast<Node*>(element.target));
  }
  for (Node* target : targets) removeAllActionsFromTarget(target);
  if (!_updating) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  const Element* element = find(target);
  if (!element) return nullptr;
  for (const RefPtr<Action>& action : element->actions) {
    if (action->getTag() == tag) return action.get();
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  const Element* element = find(target);
  return element ? element->actions.size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
  size_t n = 0;
  for (const Element& element : _elements) n += element.actions.size();
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
  if (_dead > 0) compact();
  _updating = true;
  std::vector<RefPtr<Action>> snapshot = std::move(_snapshot);
  const size_t count = _elements.size();  // targets added during the update wait for the next frame
  const size_t lookingAhead = count > kLookAhead ? count - kLookAhead : 0;
  for (size_t slot = 0; slot < count; ++slot) {
    if (slot < lookingAhead) prefetchAhead(slot);
    const Element& element = _elements[slot];
    if (!element.target || element.paused) continue;
    if (element.actions.size() == 1) {
      stepLone(slot, dt);
    } else {
      updateSlot(slot, dt, snapshot);
    }
  }
  _updating = false;
  _snapshot = std::move(snapshot);
  if (_dead > 0) compact();
}

namespace {
// What a step reads of an action or a node lies in its first 192 bytes.
// Asking for a line never faults, so a null object costs nothing.
[[gnu::always_inline]] inline void prefetchObject(const void* object) {
  const auto address = reinterpret_cast<uintptr_t>(object);
  __builtin_prefetch(object);
  __builtin_prefetch(reinterpret_cast<const void*>(address + 64));
  __builtin_prefetch(reinterpret_cast<const void*>(address + 128));
}
}  // namespace

void ActionManager::prefetchAhead(size_t slot) const {
  // A step is a chain of dependent loads (slot, action, the composite's
  // running part and that one's, node): each of them a cache miss once the
  // targets outgrow the cache. Each link is asked for some slots ahead of its
  // step, and read only when the line holding it was asked for a few slots
  // before, so that the misses overlap this slot's work.
  constexpr size_t kLeadsAhead = 4;
  constexpr size_t kLeadsOfLeadsAhead = 1;
  const Element& far = _elements[slot + kLookAhead];
  __builtin_prefetch(far.actions.data());  // a target with several actions steps them from the list
  prefetchObject(far.target);
  prefetchObject(far.first);
  if (const Action* action = _elements[slot + kLeadsAhead].first; action && action->getLead()) {
    prefetchObject(action->getLead());
  }
  if (const Action* action = _elements[slot + kLeadsOfLeadsAhead].first; action && action->getLead()) {
    if (const Action* lead = action->getLead()->getLead()) prefetchObject(lead);
  }
}

void ActionManager::stepLone(size_t slot, float dt) {
  // Nothing runs before the only action in this step, so it needs no
  // snapshot and no check that it is still there. The target and the action
  // are held for the step: the action may remove its node from the tree
  // (RemoveSelf) or stop every action of it. The action is held by the list
  // that runs it, and only if it leaves the list during the step by the
  // reference the list gave up (see `let`), which goes at the end of the step.
  Node* target = const_cast<Node*>(_elements[slot].target);
  const RefPtr<Node> keepTarget(target);
  Action* action = const_cast<Action*>(_elements[slot].first);
  _stepping = action;
  action->step(dt);
  if (action->isDone()) finish(slot, target, action);
  _stepping = nullptr;
  if (_leftWhileStepping) _leftWhileStepping.reset();
}

void ActionManager::updateSlot(size_t slot, float dt, std::vector<RefPtr<Action>>& snapshot) {
  // The target and the actions are held for the whole step, as in stepLone.
  Node* target = const_cast<Node*>(_elements[slot].target);
  const RefPtr<Node> keepTarget(target);
  snapshot.assign(_elements[slot].actions.begin(), _elements[slot].actions.end());
  for (const RefPtr<Action>& action : snapshot) {
    Element* element = current(slot, target);
    if (!element || element->paused) break;
    auto& list = element->actions;
    if (std::find(list.begin(), list.end(), action) == list.end()) continue;
    action->step(dt);
    if (action->isDone()) finish(slot, target, action.get());
  }
  snapshot.clear();
}

ActionManager::Element* ActionManager::current(size_t slot, const Node* target) {
  // Steps may add targets (the vector may move), so the element is looked up
  // again after each one; once the slot has died, by target as a new one may
  // have taken its place.
  return _elements[slot].target == target ? &_elements[slot] : find(target);
}

void ActionManager::finish(size_t slot, const Node* target, Action* action) {
  Element* element = current(slot, target);
  if (element && detach(action, *element)) {
    action->stop();
    auto it = _slots.find(target);
    if (it != _slots.end()) eraseIfEmpty(it->second);
  }
}

ActionManager::Element* ActionManager::find(const Node* target) {
  auto it = _slots.find(target);
  return it == _slots.end() ? nullptr : &_elements[it->second];
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = _slots.find(target);
  return it == _slots.end() ? nullptr : &_elements[it->second];
}

void ActionManager::let(RefPtr<Action>& action) {
  if (action == _stepping) {
    _leftWhileStepping = std::move(action);
  } else {
    action.reset();
  }
}

bool ActionManager::detach(Action* action, Element& element) {
  auto& list = element.actions;
  auto it = std::find(list.begin(), list.end(), action);
  if (it == list.end()) return false;
  let(*it);
  list.erase(it);
  element.first = list.empty() ? nullptr : list.front().get();
  return true;
}

void ActionManager::kill(size_t slot) {
  Element& element = _elements[slot];
  _slots.erase(element.target);
  element.target = nullptr;
  for (RefPtr<Action>& action : element.actions) let(action);
  element.actions.clear();
  element.first = nullptr;
  element.paused = false;
  ++_dead;
}

void ActionManager::eraseIfEmpty(size_t slot) {
  if (_elements[slot].actions.empty()) kill(slot);
}

void ActionManager::compact() {
  size_t kept = 0;
  for (size_t slot = 0; slot < _elements.size(); ++slot) {
    if (_elements[slot].target == nullptr) continue;
    if (kept != slot) {
      _elements[kept] = std::move(_elements[slot]);
      _slots[_elements[kept].target] = kept;
    }
    ++kept;
  }
  _elements.resize(kept);
  _dead = 0;
}

}  // namespace ge
