#include "core/ActionManager.h"

#include <algorithm>

#include "core/Action.h"
#include "core/Log.h"
#include "core/Node.h"

namespace ge {

struct ActionManager::Element {
  std::vector<RefPtr<Action>> actions;
  bool paused = false;
  uint64_t sequence = 0;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  GE_EXPECT(action != nullptr && target != nullptr, "addAction needs an action and a target");
  GE_EXPECT(action->getTarget() == nullptr, "the action is already running; clone() it to run it again");
  auto& slot = _targets[target];
  if (!slot) {
    slot = std::make_unique<Element>();
    slot->paused = paused;
    slot->sequence = _nextSequence++;
    _order.emplace_back(target, slot->sequence);
  }
  slot->actions.emplace_back(action);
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
  eraseIfEmpty(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = _targets.find(target);
  if (it == _targets.end()) return;
  // The element goes first, so that stop() callbacks find nothing left to remove.
  std::unique_ptr<Element> element = std::move(it->second);
  _targets.erase(it);
  for (RefPtr<Action>& action : element->actions) action->stop();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  GE_EXPECT(tag != Action::INVALID_TAG, "removeActionByTag with the invalid tag");
  if (Action* action = getActionByTag(tag, target)) removeAction(action);
}

void ActionManager::removeAllActions() {
  std::vector<Node*> targets;
  for (auto& [target, element] : _targets) targets.push_back(const_cast<Node*>(target));
  for (Node* target : targets) removeAllActionsFromTarget(target);
  if (!_updating) _order.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* element = find(target);
  if (!element) return nullptr;
  for (const RefPtr<Action>& action : element->actions) {
    if (action->getTag() == tag) return action.get();
  }
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* element = find(target);
  return element ? element->actions.size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
  size_t n = 0;
  for (const auto& [target, element] : _targets) n += element->actions.size();
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
  _updating = true;
  const size_t count = _order.size();  // targets added during the update wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    const auto [target, sequence] = _order[i];
    Element* element = find(target);
    if (element && element->sequence == sequence && !element->paused) {
      updateTarget(const_cast<Node*>(target), dt);
    }
  }
  _updating = false;
  std::erase_if(_order, [this](const std::pair<const Node*, uint64_t>& entry) {
    Element* element = find(entry.first);
    return !element || element->sequence != entry.second;
  });
}

void ActionManager::updateTarget(Node* target, float dt) {
  // The target and the actions are held for the whole step: an action may
  // remove its node from the tree (RemoveSelf) or stop every action of it.
  RefPtr<Node> keepTarget(target);
  const std::vector<RefPtr<Action>> actions = find(target)->actions;
  for (const RefPtr<Action>& action : actions) {
    Element* element = find(target);
    if (!element) return;
    if (element->paused) return;
    auto& list = element->actions;
    if (std::find(list.begin(), list.end(), action) == list.end()) continue;
    action->step(dt);
    if (!action->isDone()) continue;
    element = find(target);
    if (element && detach(action.get(), *element)) {
      action->stop();
      eraseIfEmpty(target);
    }
  }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = _targets.find(target);
  return it == _targets.end() ? nullptr : it->second.get();
}

bool ActionManager::detach(Action* action, Element& element) {
  auto& list = element.actions;
  auto it = std::find(list.begin(), list.end(), action);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void ActionManager::eraseIfEmpty(const Node* target) {
  auto it = _targets.find(target);
  if (it != _targets.end() && it->second->actions.empty()) _targets.erase(it);
}

}  // namespace ge
