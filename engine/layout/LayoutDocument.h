#pragma once
// A layout file turned into checked values: the node tree with its raw
// per-class properties, and the timelines fully typed.
//
// Compiling checks everything that does not depend on which loaders are
// registered: the version, the shape of every node, unique node ids, every
// timeline value and every id a timeline or chain refers to. Class names and
// per-class properties are checked while building, by the loaders. A compiled
// document is immutable and shared (the document cache hands the same one to
// every read of the same bytes).

#include <json/value.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace ge {

inline constexpr int kLayoutFormatVersion = 1;
// The class name of a node that stands for an included layout file.
inline constexpr std::string_view kIncludeClassName = "Include";

// Who receives a member, a selector or a call-back keyframe.
enum class LayoutTarget { Root, Owner };

// Points, or a percentage of the parent's size (per axis).
enum class LayoutUnit { Points, Percent };

struct LayoutPoint {
  Vec2 value;
  LayoutUnit unitX = LayoutUnit::Points;
  LayoutUnit unitY = LayoutUnit::Points;
  Vec2 resolve(const Size& parent) const;
};

struct LayoutSize {
  Size value;
  LayoutUnit unitWidth = LayoutUnit::Points;
  LayoutUnit unitHeight = LayoutUnit::Points;
  Size resolve(const Size& parent) const;
};

// A picture: a sprite-frame name from the sprite-frame cache, or a picture file.
struct LayoutImage {
  std::string name;
  bool isFile = false;
};

struct LayoutProperty {
  std::string name;
  Json::Value value;
};

struct LayoutNodeDesc {
  std::string className;  // kIncludeClassName for an included file
  std::string id;
  std::string member;
  LayoutTarget memberOwner = LayoutTarget::Root;
  std::string selector;
  LayoutTarget selectorTarget = LayoutTarget::Root;
  std::string includeFile;
  std::vector<LayoutProperty> properties;
  std::vector<LayoutNodeDesc> children;
  std::string path;  // where the node sits in the file, for log lines

  bool isInclude() const { return !includeFile.empty(); }
};

enum class LayoutEasing { Linear, Instant, EaseIn, EaseOut, EaseInOut };
enum class TrackProperty { Position, Scale, Rotation, Opacity, Visible, SpriteFrame, Color };

struct LayoutKeyframe {
  float time = 0;
  LayoutEasing easing = LayoutEasing::Linear;  // towards the next keyframe
  LayoutPoint point;   // position; scale (x, y); rotation and opacity in point.value.x
  Color3B color;
  bool visible = true;
  LayoutImage image;
};

struct LayoutTrack {
  std::string nodeId;
  TrackProperty property = TrackProperty::Position;
  std::vector<LayoutKeyframe> keyframes;  // by time, at least one
};

struct CallbackKeyframe {
  float time = 0;
  std::string selector;
  LayoutTarget target = LayoutTarget::Root;
};

struct SoundKeyframe {
  float time = 0;
  std::string file;
  float pitch = 1.0f;
  float pan = 0.0f;
  float gain = 1.0f;
};

struct LayoutSequence {
  int id = 0;
  std::string name;
  float duration = 0;
  int nextSequenceId = -1;  // -1: none
  std::vector<LayoutTrack> tracks;
  std::vector<CallbackKeyframe> callbacks;  // by time
  std::vector<SoundKeyframe> sounds;        // by time
};

struct LayoutDocument {
  // Sprite sheets the file's frames come from, loaded before any node is built.
  std::vector<std::string> spriteSheets;
  LayoutNodeDesc root;
  std::vector<LayoutSequence> sequences;  // in file order
  int autoPlaySequenceId = -1;            // -1: none

  const LayoutSequence* findSequence(int id) const;
  const LayoutSequence* findSequence(std::string_view name) const;
};

// Parses and checks a layout file's bytes. On bad data: null, after one log
// line "LAYOUT: <file>: <path>: <why>" (`file` is used for that line only).
std::shared_ptr<const LayoutDocument> compileLayoutDocument(std::string_view bytes,
                                                            const std::string& file);

// The one format of the reader's log lines.
void logLayoutError(const std::string& file, const std::string& path, const std::string& why);

}  // namespace ge
