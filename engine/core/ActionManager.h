#pragma once
// Runs actions on their targets, one step per frame. Actions of a paused
// target stand still. Adding or removing actions from inside an action's step
// (a CallFunc that stops its own node's actions, say) is safe.
//
// Targets are stepped in the order of their first action. Each target's
// element lives in one dense vector (in that order) and a hash map gives its
// slot, so a frame costs the same per target however many there are. A
// target that loses its last action leaves a dead slot behind; dead slots are
// compacted away outside the update, which never moves a live slot while the
// update walks them.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"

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
  struct Element {
    const Node* target = nullptr;  // null: a dead slot waiting for compaction
    // actions.front() (null for none), beside the target: the step of a lone
    // action and the frame's look-ahead read it without the list.
    const Action* first = nullptr;
    std::vector<RefPtr<Action>> actions;
    bool paused = false;
  };
  Element* find(const Node* target);
  const Element* find(const Node* target) const;
  // How many slots ahead of the step the frame looks: while it steps a slot
  // it asks for what the steps of the next kLookAhead slots will read.
  static constexpr size_t kLookAhead = 8;
  // Both are part of the frame's walk, once per target: forced inline, as a
  // call there costs a node more than a tenth of its frame (and GCC drops a
  // call whose only effect is a prefetch).
  [[gnu::always_inline]] inline void prefetchAhead(size_t slot) const;
  [[gnu::always_inline]] inline void stepLone(size_t slot, float dt);
  void updateSlot(size_t slot, float dt, std::vector<RefPtr<Action>>& snapshot);
  // The live element of the target stepped in `slot`, wherever it is now.
  Element* current(size_t slot, const Node* target);
  // Takes a done action off its target and stops it, if nothing else did.
  void finish(size_t slot, const Node* target, Action* action);
  // Drops the action from the element's list (no stop); true when it was there.
  bool detach(Action* action, Element& element);
  // Lets go of a reference a list held: at once, or at the end of the step
  // for the action being stepped.
  void let(RefPtr<Action>& action);
  // Empties the target's slot and forgets it; the slot stays until compaction.
  void kill(size_t slot);
  void eraseIfEmpty(size_t slot);
  void compact();

  std::vector<Element> _elements;
  std::unordered_map<const Node*, size_t> _slots;
  size_t _dead = 0;
  // Reused between frames for the list of actions a target starts its step with.
  std::vector<RefPtr<Action>> _snapshot;
  bool _updating = false;
  // The lone action being stepped, and the reference its list gave up if it
  // left the list during its step.
  const Action* _stepping = nullptr;
  RefPtr<Action> _leftWhileStepping;
};

}  // namespace ge
