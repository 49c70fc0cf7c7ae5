#pragma once
// The timelines of one layout root (the document's root, or an included
// file's root): runs one sequence at a time and drives the animated
// properties of its nodes by time, every frame.
//
// The frame step is scheduled on the root node, so timelines stand still
// while the root is paused or not running. Starting a sequence replaces the
// one that was running (without its completion callback) and shows the
// values at time 0 at once; each frame then adds the frame's time and shows
// the values at the new time. Call-back and sound keyframes fire once per run
// when their time is reached: those at time 0 when the sequence starts, the
// others on the frame that passes them. At the end the completion callback
// runs, then the chained sequence, if any, starts.
//
// The manager does not own its root; it must not be used after the root is
// gone (the classes that keep one hold it only as long as they live).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutInterfaces.h"

namespace ge {

class Node;

class AnimationManager : public Ref {
 public:
  struct SequenceInfo {
    std::string name;
    int id = 0;
    float duration = 0;
  };
  using CompletedCallback = std::function<void(const std::string& sequenceName)>;

  // Made by the layout reader for each layout root it reads (autoreleased).
  static AnimationManager* create(std::shared_ptr<const LayoutDocument> document, const std::string& file,
                                  Node* root);
  bool init(std::shared_ptr<const LayoutDocument> document, const std::string& file, Node* root);
  ~AnimationManager() override;

  // --- running ----------------------------------------------------------------
  // An unknown name or id logs a line and changes nothing.
  void runAnimationsForSequenceNamed(const std::string& name);
  void runAnimationsForSequenceNamedTweenDuration(const std::string& name, float tweenDuration);
  // With a tween duration above 0 the animated properties first move from
  // where they are to their values at time 0, over that many seconds.
  void runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration);
  // Stops the running sequence where it is (no completion callback).
  void stopAnimations();
  // After the end of each sequence (not for one replaced or stopped).
  void setAnimationCompletedCallback(CompletedCallback callback) { _completed = std::move(callback); }

  // --- reading ----------------------------------------------------------------
  // In file order.
  std::vector<SequenceInfo> getSequences() const;
  // Seconds; 0 (logged) for an unknown name.
  float getSequenceDuration(const std::string& name) const;
  // -1 for an unknown name.
  int getSequenceId(const std::string& name) const;
  // Empty when none is running.
  std::string getRunningSequenceName() const;
  bool isRunning() const { return _running != nullptr; }
  int getAutoPlaySequenceId() const { return _document->autoPlaySequenceId; }
  Node* getRootNode() const { return _root; }
  const std::string& getDocumentFile() const { return _file; }

  // --- set up by the reader -----------------------------------------------------
  // Finds the node of every track; false with `why` (and `path`) when a track
  // cannot drive its node.
  bool bindNodes(const std::unordered_map<std::string, Node*>& nodesById, std::string& why, std::string& path);
  void setCallbackHandler(size_t sequenceIndex, size_t callbackIndex, CallFuncHandler handler, Node* target);
  // The auto-play sequence, if any, starts on the root's first frame in a
  // running scene, unless a sequence has been run or stopped before then.
  void startAutoPlayOnEnter();

 private:
  struct BoundTrack {
    const LayoutTrack* track = nullptr;
    Node* node = nullptr;
    int shownKeyframe = -1;  // discrete properties: the keyframe last shown
    Vec2 tweenFrom;          // where a tween starts (vector properties)
    Color3B tweenFromColor;
  };
  struct BoundCallback {
    CallFuncHandler handler;
    Node* target = nullptr;
  };
  struct BoundSequence {
    const LayoutSequence* sequence = nullptr;
    std::vector<BoundTrack> tracks;
    std::vector<BoundCallback> callbacks;
  };

  BoundSequence* find(int id);
  void start(BoundSequence& seq, float tweenDuration);
  void beginTimeline();
  void step(float dt);
  void stepTween(float dt);
  void showValuesAt(float time);
  // Fires the keyframes with time <= `time` not fired yet; false when a
  // handler started or stopped a sequence (this run is over).
  bool fireKeyframesUpTo(float time);
  void complete();
  void ensureScheduled();

  std::shared_ptr<const LayoutDocument> _document;
  std::string _file;
  Node* _root = nullptr;
  std::vector<BoundSequence> _sequences;
  CompletedCallback _completed;

  BoundSequence* _running = nullptr;
  float _elapsed = 0;
  float _tweenDuration = 0;
  float _tweenElapsed = 0;
  size_t _nextCallback = 0;
  size_t _nextSound = 0;
  unsigned _generation = 0;  // rises with every start and stop
};

}  // namespace ge
