#pragma once
// Runs actions on their targets, one step per frame. Actions of a paused
// target stand still. Adding or removing actions from inside an action's step
// (a CallFunc that stops its own node's actions, say) is safe.

#include <map>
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

  // Retains the action and starts it on the target.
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
  std::map<const Node*, Element*> _targets;
  std::vector<const Node*> _order;  // targets in order of first action
  bool _updating = false;
};

}  // namespace ge
