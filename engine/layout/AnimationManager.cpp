/*
 * Plays the sequences of a layout document on its nodes. init pairs each track with a slot for its
 * node, bindNodes fills those slots, and only then may a sequence start. start resets the run's
 * clock and cursors and puts one step timer on the root; each step moves the clock, shows the
 * values for that time, fires the keyframes that are due and finally completes or chains. Handlers
 * may call back in at any of those points, so every start, stop and completion raises _generation,
 * and code that has just run a handler compares it before touching the run again.
 */
#include "layout/AnimationManager.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "layout/SoundKeyframeHook.h"
#include "resources/SpriteFrameCache.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

const std::string kStepKey = "ge.layout.timeline";

// Maps the linear share t (0 to 1) of a segment to its eased share. Instant stays at 0, so the
// value holds until the next keyframe itself becomes the current one. EaseInOut joins two
// parabolas at the middle: 0.25 gives 0.125 and 0.75 gives 0.875.
float ease(LayoutEasing easing, float t) {
  switch (easing) {
    case LayoutEasing::Linear: return t;
    case LayoutEasing::Instant: return 0;
    case LayoutEasing::EaseIn: return t * t;
    case LayoutEasing::EaseOut: return 1 - (1 - t) * (1 - t);
    case LayoutEasing::EaseInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

// These properties have no values in between; they switch when the current keyframe changes and
// are left out of tweens.
bool isDiscrete(TrackProperty p) { return p == TrackProperty::Visible || p == TrackProperty::SpriteFrame; }

Size parentSizeOf(const Node* node) {
  // A root without a parent is measured against the visible screen area.
  return node->getParent() ? node->getParent()->getContentSize() : Director::getInstance()->getVisibleSize();
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
uint8_t lerpChannel(uint8_t a, uint8_t b, float t) {
  return static_cast<uint8_t>(std::clamp(std::lround(lerp(a, b, t)), 0L, 255L));
}
Color3B lerp(Color3B a, Color3B b, float t) {
  return {lerpChannel(a.r, b.r, t), lerpChannel(a.g, b.g, t), lerpChannel(a.b, b.b, t)};
}

// The vector a keyframe stands for on a node (positions resolved to points).
Vec2 vectorOf(const LayoutKeyframe& key, TrackProperty p, const Node* node) {
  // Resolved anew on each call, so a running position track follows a parent whose size changes.
  return p == TrackProperty::Position ? key.point.resolve(parentSizeOf(node)) : key.point.value;
}

// The segment of the track at `time`: the keyframe at or before it, and how
// far the value has eased towards the next one.
struct Segment {
  size_t index = 0;
  float t = 0;  // 0 = keyframe `index`, 1 = the next one
};

Segment segmentAt(const std::vector<LayoutKeyframe>& keys, float time) {
  // Finds the first keyframe strictly later than `time`, which needs the keyframes sorted by time.
  // Of several at the same time the last one wins: with keyframes at 0, 1, 1 and 2, time 1 selects
  // index 2.
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const LayoutKeyframe& k) { return t < k.time; });
  // Before the first keyframe its value already holds. Callers index the result directly, so a
  // track needs at least one keyframe.
  if (after == keys.begin()) return {0, 0};
  const size_t index = static_cast<size_t>(after - keys.begin()) - 1;
  if (after == keys.end()) return {index, 0};
  const LayoutKeyframe& from = keys[index];
  const float span = after->time - from.time;
  const float t = span > 0 ? (time - from.time) / span : 1.0f;
  // The easing belongs to the keyframe being left. Between keyframes at 1 s and 3 s, time 1.5 is a
  // share of 0.25, which EaseIn turns into 0.0625.
  return {index, ease(from.easing, std::clamp(t, 0.0f, 1.0f))};
}

void showVector(Node* node, TrackProperty p, Vec2 v) {
  switch (p) {
    case TrackProperty::Position: node->setPosition(v); break;
    case TrackProperty::Scale: node->setScale(v.x, v.y); break;
    // Rotation and opacity are single numbers and travel in x alone; currentVector packs them the
    // same way.
    case TrackProperty::Rotation: node->setRotation(v.x); break;
    case TrackProperty::Opacity:
      node->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v.x), 0L, 255L)));
      break;
    default: break;
  }
}

Vec2 currentVector(const Node* node, TrackProperty p) {
  switch (p) {
    case TrackProperty::Position: return node->getPosition();
    case TrackProperty::Scale: return {node->getScaleX(), node->getScaleY()};
    case TrackProperty::Rotation: return {node->getRotation(), 0};
    case TrackProperty::Opacity: return {static_cast<float>(node->getOpacity()), 0};
    default: return {};
  }
}

void showDiscrete(Node* node, const LayoutKeyframe& key, TrackProperty p) {
  if (p == TrackProperty::Visible) {
    node->setVisible(key.visible);
    return;
  }
  auto* sprite = static_cast<Sprite*>(node);  // checked when the tracks were bound
  if (!key.image.isFile) {
    // A frame name the cache does not know leaves the sprite's present image in place.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(key.image.name)) sprite->setSpriteFrame(key.image.name);
  } else {
    sprite->setTexture(key.image.name);
  }
}

}  // namespace

AnimationManager* AnimationManager::create(std::shared_ptr<const LayoutDocument> document, const std::string& file,
                                           Node* root) {
  return createRef<AnimationManager>(std::move(document), file, root);
}

bool AnimationManager::init(std::shared_ptr<const LayoutDocument> document, const std::string& file, Node* root) {
  GE_EXPECT(document != nullptr && root != nullptr, "an animation manager needs a document and a root");
  _document = std::move(document);
  _file = file;
  _root = root;
  // Sized once here: _running and the result of find() point into this vector, so it must not grow
  // or shrink afterwards. The sequence and track pointers set below point into the document, which
  // _document keeps alive.
  _sequences.resize(_document->sequences.size());
  for (size_t i = 0; i < _sequences.size(); ++i) {
    const LayoutSequence& seq = _document->sequences[i];
    _sequences[i].sequence = &seq;
    // Parallel to the document's call-back keyframes. An entry that never gets a handler stays
    // empty and is passed over when its time comes.
    _sequences[i].callbacks.resize(seq.callbacks.size());
    for (const LayoutTrack& track : seq.tracks) {
      BoundTrack bound;
      bound.track = &track;
      _sequences[i].tracks.push_back(bound);
    }
  }
  return true;
}

AnimationManager::~AnimationManager() = default;

void AnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
  runAnimationsForSequenceNamedTweenDuration(name, 0);
}

void AnimationManager::runAnimationsForSequenceNamedTweenDuration(const std::string& name, float tweenDuration) {
  const int id = getSequenceId(name);
  if (id < 0) {
    logLayoutError(_file, "sequences", "no sequence is named \"" + name + "\"");
    return;
  }
  runAnimationsForSequenceIdTweenDuration(id, tweenDuration);
}

void AnimationManager::runAnimationsForSequenceIdTweenDuration(int sequenceId, float tweenDuration) {
  BoundSequence* seq = find(sequenceId);
  if (seq == nullptr) {
    logLayoutError(_file, "sequences", "no sequence has the id " + std::to_string(sequenceId));
    return;
  }
  start(*seq, tweenDuration);
}

void AnimationManager::stopAnimations() {
  _running = nullptr;
  // Tells a keyframe loop or a pending auto-play that its run is over. The step timer stays for
  // now; the next step finds nothing running and removes it.
  ++_generation;
}

std::vector<AnimationManager::SequenceInfo> AnimationManager::getSequences() const {
  std::vector<SequenceInfo> out;
  out.reserve(_document->sequences.size());
  for (const LayoutSequence& seq : _document->sequences) out.push_back({seq.name, seq.id, seq.duration});
  return out;
}

float AnimationManager::getSequenceDuration(const std::string& name) const {
  if (const LayoutSequence* seq = _document->findSequence(name)) return seq->duration;
  logLayoutError(_file, "sequences", "no sequence is named \"" + name + "\"");
  return 0;
}

int AnimationManager::getSequenceId(const std::string& name) const {
  const LayoutSequence* seq = _document->findSequence(name);
  return seq ? seq->id : -1;
}

std::string AnimationManager::getRunningSequenceName() const {
  return _running ? _running->sequence->name : std::string();
}

// Must succeed before any sequence starts, because start() and the steps use each track's node
// unchecked. It returns at the first unsuitable track and leaves the later ones unbound. The
// Sprite test here is what permits the static_cast in showDiscrete.
bool AnimationManager::bindNodes(const std::unordered_map<std::string, Node*>& nodesById, std::string& why,
                                 std::string& path) {
  for (size_t s = 0; s < _sequences.size(); ++s) {
    for (size_t t = 0; t < _sequences[s].tracks.size(); ++t) {
      BoundTrack& bound = _sequences[s].tracks[t];
      auto it = nodesById.find(bound.track->nodeId);
      GE_EXPECT(it != nodesById.end(), "a compiled document names only ids it has");
      bound.node = it->second;
      if (bound.track->property == TrackProperty::SpriteFrame && dynamic_cast<Sprite*>(bound.node) == nullptr) {
        path = "sequences[" + std::to_string(s) + "]/tracks[" + std::to_string(t) + "]";
        why = "spriteFrame keyframes need a Sprite, and \"" + bound.track->nodeId + "\" is a " +
              bound.node->getClassName();
        return false;
      }
    }
  }
  return true;
}

void AnimationManager::setCallbackHandler(size_t sequenceIndex, size_t callbackIndex, CallFuncHandler handler,
                                          Node* target) {
  GE_EXPECT(sequenceIndex < _sequences.size() && callbackIndex < _sequences[sequenceIndex].callbacks.size(),
            "no such call-back keyframe");
  // The target is held as a plain pointer and does not keep the node alive.
  _sequences[sequenceIndex].callbacks[callbackIndex] = {std::move(handler), target};
}

void AnimationManager::startAutoPlayOnEnter() {
  const int id = _document->autoPlaySequenceId;
  if (id < 0) return;
  // A node's timers wait until it runs, so this fires on the root's first frame there.
  RefPtr<AnimationManager> self(this);
  // A start or stop before the timer fires changes the number, so auto-play does not replace what
  // was chosen in the meantime.
  const unsigned generation = _generation;
  _root->scheduleOnce(
      [self, id, generation](float) {
        if (self->_generation == generation) self->runAnimationsForSequenceIdTweenDuration(id, 0);
      },
      0, "ge.layout.autoplay");
}

AnimationManager::BoundSequence* AnimationManager::find(int id) {
  for (BoundSequence& seq : _sequences) {
    if (seq.sequence->id == id) return &seq;
  }
  return nullptr;
}

void AnimationManager::start(BoundSequence& seq, float tweenDuration) {
  // Keyframe handlers may drop the last reference to the root or to this
  // manager; both stay alive until the start is over.
  RefPtr<AnimationManager> self(this);
  RefPtr<Node> root(_root);
  ++_generation;
  _running = &seq;
  _elapsed = 0;
  _nextCallback = 0;
  _nextSound = 0;
  _tweenElapsed = 0;
  // NaN, infinite and negative durations all count as no tween.
  _tweenDuration = std::isfinite(tweenDuration) ? std::max(0.0f, tweenDuration) : 0.0f;
  for (BoundTrack& track : seq.tracks) {
    // Forces the first discrete keyframe to be applied again, even if the previous run ended on
    // the same one.
    track.shownKeyframe = -1;
    track.tweenFrom = currentVector(track.node, track.track->property);
    track.tweenFromColor = track.node->getColor();
  }
  ensureScheduled();
  // With a tween, nothing is shown or fired yet; stepTween calls beginTimeline once the tween is
  // over.
  if (_tweenDuration <= 0) beginTimeline();
}

// Time 0 of the sequence proper: its values, then its keyframes at time 0.
void AnimationManager::beginTimeline() {
  // Zero is what makes step() take the timeline branch from now on. Values are shown before
  // keyframes fire, so handlers at time 0 find the nodes already in their starting state.
  _tweenDuration = 0;
  showValuesAt(0);
  fireKeyframesUpTo(0);
}

void AnimationManager::ensureScheduled() {
  // One timer serves restarts and chained sequences alike, so a second start must not add another.
  if (_root->isScheduled(kStepKey)) return;
  // The step holds the manager: a running timeline keeps its manager alive
  // as long as its root lives, even when nobody else keeps it.
  RefPtr<AnimationManager> self(this);
  _root->schedule([self](float dt) { self->step(dt); }, kStepKey);
}

void AnimationManager::step(float dt) {
  // The timer's lambda may hold the last reference to this manager, and unscheduling may destroy
  // it in the middle of this call.
  RefPtr<AnimationManager> self(this);
  RefPtr<Node> root(_root);  // see start()
  if (_running == nullptr) {
    _root->unschedule(kStepKey);
    return;
  }
  if (_tweenDuration > 0) return stepTween(dt);
  _elapsed += dt;
  const float duration = _running->sequence->duration;
  // Values are clamped to the end but keyframes get the full time. With a duration of 2, a step
  // from 1.98 by 0.05 shows the values at 2, fires everything up to 2.03 and completes. The extra
  // 0.03 is dropped, as a chained sequence starts from 0.
  showValuesAt(std::min(_elapsed, duration));
  // After a false result _running may be null or another sequence, so complete() must not be
  // reached.
  if (!fireKeyframesUpTo(_elapsed)) return;
  if (_elapsed >= duration) complete();
}

void AnimationManager::stepTween(float dt) {
  _tweenElapsed += dt;
  // With a tween of 0.5 s, 0.2 s gives p = 0.4: an opacity going from 255 to 55 shows 175. The
  // target is the first keyframe even when its time is above 0, which matches what showValuesAt(0)
  // then shows.
  const float p = std::min(1.0f, _tweenElapsed / _tweenDuration);
  for (BoundTrack& bound : _running->tracks) {
    const TrackProperty property = bound.track->property;
    const LayoutKeyframe& first = bound.track->keyframes.front();
    if (isDiscrete(property)) continue;
    if (property == TrackProperty::Color) {
      bound.node->setColor(lerp(bound.tweenFromColor, first.color, p));
    } else {
      showVector(bound.node, property, lerp(bound.tweenFrom, vectorOf(first, property, bound.node), p));
    }
  }
  if (p >= 1) beginTimeline();
}

void AnimationManager::showValuesAt(float time) {
  for (BoundTrack& bound : _running->tracks) {
    const std::vector<LayoutKeyframe>& keys = bound.track->keyframes;
    const TrackProperty property = bound.track->property;
    const Segment seg = segmentAt(keys, time);
    if (isDiscrete(property)) {
      // Applied only when the keyframe changes, so a visibility or image set from elsewhere lasts
      // until the next keyframe.
      if (bound.shownKeyframe != static_cast<int>(seg.index)) showDiscrete(bound.node, keys[seg.index], property);
      bound.shownKeyframe = static_cast<int>(seg.index);
      continue;
    }
    const LayoutKeyframe& from = keys[seg.index];
    // On the last keyframe both ends are the same, so the value simply holds.
    const LayoutKeyframe& to = seg.index + 1 < keys.size() ? keys[seg.index + 1] : from;
    if (property == TrackProperty::Color) {
      bound.node->setColor(lerp(from.color, to.color, seg.t));
    } else {
      showVector(bound.node, property,
                 lerp(vectorOf(from, property, bound.node), vectorOf(to, property, bound.node), seg.t));
    }
  }
}

bool AnimationManager::fireKeyframesUpTo(float time) {
  // Handlers may start, stop or replace sequences, and even drop the last
  // reference to this manager: keep it and watch the generation.
  RefPtr<AnimationManager> self(this);
  const unsigned generation = _generation;
  const LayoutSequence& seq = *_running->sequence;
  for (;;) {
    // Each cursor marks the first keyframe not yet fired, which relies on both lists being sorted
    // by time. With sounds at 0.5 and 1 and a call-back at 0.5, a step to 1 fires sound,
    // call-back, sound.
    const bool sound = _nextSound < seq.sounds.size() && seq.sounds[_nextSound].time <= time;
    const bool callback = _nextCallback < seq.callbacks.size() && seq.callbacks[_nextCallback].time <= time;
    if (!sound && !callback) break;
    // In time order; a sound and a call-back at the same time: the sound first.
    if (sound && (!callback || seq.sounds[_nextSound].time <= seq.callbacks[_nextCallback].time)) {
      playSoundKeyframe(seq.sounds[_nextSound++]);
    } else {
      // The cursor moves on before the handler runs, and the handler is called through a copy, so
      // replacing the stored entry from inside it does no harm.
      const BoundCallback bound = _running->callbacks[_nextCallback++];
      if (bound.handler) bound.handler(bound.target);
    }
    // Checked before the loop reads _running again, which a handler may have set to null.
    if (generation != _generation) return false;
  }
  return true;
}

void AnimationManager::complete() {
  RefPtr<AnimationManager> self(this);
  const LayoutSequence& seq = *_running->sequence;
  // Cleared before the callback, which therefore sees isRunning() as false. `seq` stays valid
  // because it lives in the document.
  _running = nullptr;
  const unsigned generation = ++_generation;
  if (_completed) _completed(seq.name);
  if (generation != _generation) return;  // the callback started something itself
  if (seq.nextSequenceId >= 0) {
    // The step timer is still in place and is reused. A sequence that names its own id here loops.
    runAnimationsForSequenceIdTweenDuration(seq.nextSequenceId, 0);
  } else {
    _root->unschedule(kStepKey);
  }
}

}  // namespace ge
