#pragma once
// Runs actions on their targets, one step per frame. Actions of a paused
// target stand still. Adding or removing actions from inside an action's step
// (a CallFunc that stops its own node's actions, say) is safe.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ge {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Retains the action and starts it on the target. `paused` applies when the
  // target has no running action yet; otherwise the target's state is kept.
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);

  void update(float dt);

 private:
  struct Element;
  Element* find(const Node* target) const;
  void updateTarget(Node* target, float dt);
  // Drops the action from its target's list (no stop); true when it was there.
  bool detach(Action* action, Element& element);
  void eraseIfEmpty(const Node* target);

  std::map<const Node*, std::unique_ptr<Element>> _targets;
  // Targets in order of their first action; an entry whose sequence number no
  // longer matches its element is stale and is skipped, then dropped.
  std::vector<std::pair<const Node*, uint64_t>> _order;
  uint64_t _nextSequence = 1;
  bool _updating = false;
};

}  // namespace ge
