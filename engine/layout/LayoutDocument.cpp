/*
 * Turns the JSON text of a layout into a LayoutDocument, checking structure, names and links on
 * the way, and resolves percent positions and sizes later on. The text is parsed strictly first; a
 * compiler object then walks the JSON from the root node to the sequences, filling the document in
 * place. The first fault is logged with its path and ends the walk through a chain of false
 * returns, and the half-filled document is dropped. Nodes come before sequences because tracks
 * refer to node ids collected during the node walk.
 */
#include "layout/LayoutDocument.h"

#include <json/reader.h>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <memory>
#include <set>
#include <unordered_set>

#include "core/Log.h"
#include "layout/LayoutValues.h"

namespace ge {

namespace lv = layout_values;

namespace {

// Carries the file name and stops at the first fault (logged once).
class Compiler {
 public:
  // Keeps a reference to the file name, so the string must outlive the compiler. One object serves
  // one document, since the collected node ids are not reset.
  explicit Compiler(const std::string& file) : _file(file) {}

  bool compile(const Json::Value& json, LayoutDocument& doc);

 private:
  // The result is false in every case, so a check can log and leave in one statement: return
  // fail(path, why). A caller that gets false from another method returns it without logging
  // again.
  bool fail(const std::string& path, const std::string& why) {
    logLayoutError(_file, path, why);
    return false;
  }
  bool onlyKeys(const Json::Value& object, std::initializer_list<const char*> keys, const std::string& path);
  bool readTarget(const Json::Value& v, LayoutTarget& out, const std::string& path, const char* key);
  bool readVersion(const Json::Value& json);
  bool compileNode(const Json::Value& json, LayoutNodeDesc& node, const std::string& path);
  bool compileNodeLinks(const Json::Value& json, LayoutNodeDesc& node);
  bool compileChildren(const Json::Value& json, LayoutNodeDesc& node);
  bool compileSequence(const Json::Value& json, LayoutSequence& seq, const std::string& path);
  bool compileTrack(const Json::Value& json, LayoutTrack& track, float duration, const std::string& path);
  bool compileKeyframe(const Json::Value& json, TrackProperty property, LayoutKeyframe& key,
                       float duration, const std::string& path);
  bool compileCallback(const Json::Value& json, CallbackKeyframe& key, float duration, const std::string& path);
  bool compileSound(const Json::Value& json, SoundKeyframe& key, float duration, const std::string& path);
  bool readTime(const Json::Value& json, float& time, float duration, const std::string& path);
  bool checkSequenceLinks(const LayoutDocument& doc);

  const std::string& _file;
  // Filled by compileNodeLinks() and read by compileTrack(); it holds the ids of the whole
  // document, not just those of one parent's children.
  std::unordered_set<std::string> _nodeIds;
};

// Parser messages span several lines; this puts one on a single log line. For example "a\nb\n"
// becomes "a b ", and the trailing space is then cut.
std::string flatten(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Null means the key is absent. A key written with the JSON value null gives a non-null pointer,
// so it goes on to the type checks instead of counting as left out. Callers make sure first that
// the value is an object.
const Json::Value* member(const Json::Value& object, std::string_view key) {
  return object.find(key.data(), key.data() + key.size());
}

// Makes a misspelled optional key an error; otherwise "easng" in a keyframe would pass unnoticed
// and the default easing would be used.
bool Compiler::onlyKeys(const Json::Value& object, std::initializer_list<const char*> keys,
                        const std::string& path) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string key = it.name();
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
      return fail(path, "unknown key \"" + key + "\"");
    }
  }
  return true;
}

// Leaves `out` alone on failure. Callers skip the call when the key is absent, so the default from
// the descriptor stands.
bool Compiler::readTarget(const Json::Value& v, LayoutTarget& out, const std::string& path, const char* key) {
  if (v.isString() && v.asString() == "root") {
    out = LayoutTarget::Root;
  } else if (v.isString() && v.asString() == "owner") {
    out = LayoutTarget::Owner;
  } else {
    return fail(path, std::string("\"") + key + "\" is \"root\" or \"owner\"");
  }
  return true;
}

bool Compiler::readVersion(const Json::Value& json) {
  const Json::Value* version = member(json, "version");
  if (version == nullptr) return fail("(document)", "missing \"version\"");
  int value = 0;
  std::string why;
  if (!lv::readInt(*version, value, INT32_MIN, INT32_MAX, why)) return fail("(document)", "\"version\": " + why);
  if (value != kLayoutFormatVersion) {
    return fail("(document)", "unsupported version " + std::to_string(value) + " (this reader reads version " +
                                  std::to_string(kLayoutFormatVersion) + ")");
  }
  return true;
}

bool Compiler::compile(const Json::Value& json, LayoutDocument& doc) {
  if (!json.isObject()) return fail("(document)", "the document is not a JSON object");
  // The version is checked before the keys, so a document of another version is reported as such
  // and not as having an unknown key.
  if (!readVersion(json)) return false;
  if (!onlyKeys(json, {"version", "spriteSheets", "root", "sequences", "autoPlaySequenceId"}, "(document)")) {
    return false;
  }
  if (const Json::Value* sheets = member(json, "spriteSheets")) {
    if (!sheets->isArray()) return fail("spriteSheets", "expected an array of sprite-sheet paths");
    for (Json::ArrayIndex i = 0; i < sheets->size(); ++i) {
      std::string path, why;
      if (!lv::readString((*sheets)[i], path, why) || path.empty()) {
        return fail("spriteSheets[" + std::to_string(i) + "]", "expected a sprite-sheet path");
      }
      doc.spriteSheets.push_back(std::move(path));
    }
  }
  const Json::Value* root = member(json, "root");
  if (root == nullptr) return fail("(document)", "missing \"root\"");
  // This has to run before the sequences are compiled: a track is accepted only if its node id has
  // already been collected. The empty parent path makes the root's path its bare class name.
  if (!compileNode(*root, doc.root, "")) return false;
  if (const Json::Value* seqs = member(json, "sequences")) {
    if (!seqs->isArray()) return fail("sequences", "expected an array");
    doc.sequences.resize(seqs->size());
    for (Json::ArrayIndex i = 0; i < seqs->size(); ++i) {
      if (!compileSequence((*seqs)[i], doc.sequences[i], "sequences[" + std::to_string(i) + "]")) return false;
    }
  }
  if (const Json::Value* autoPlay = member(json, "autoPlaySequenceId")) {
    std::string why;
    // -1 stands for no auto-play and is the lowest value accepted. Whether a value of 0 or more
    // names a real sequence is checked at the end, in checkSequenceLinks().
    if (!lv::readInt(*autoPlay, doc.autoPlaySequenceId, -1, INT32_MAX, why)) {
      return fail("(document)", "\"autoPlaySequenceId\": " + why);
    }
  }
  return checkSequenceLinks(doc);
}

// Builds the node's path from the parent's prefix and the class name: child 0 of a root "Layer"
// gets the prefix "Layer/0:" and, with the class "Label", the path "Layer/0:Label". Until the
// class is known, errors show "?" in its place, as in "Layer/0:?".
bool Compiler::compileNode(const Json::Value& json, LayoutNodeDesc& node, const std::string& parentPath) {
  if (!json.isObject()) return fail(parentPath.empty() ? "root" : parentPath, "a node is a JSON object");
  const Json::Value* cls = member(json, "class");
  const Json::Value* file = member(json, "file");
  std::string why;
  if (cls != nullptr && (!lv::readString(*cls, node.className, why) || node.className.empty())) {
    return fail(parentPath + "?", "\"class\" is a class name");
  }
  if (file != nullptr) {
    if (!lv::readString(*file, node.includeFile, why) || node.includeFile.empty()) {
      return fail(parentPath + "?", "\"file\" is a layout file path");
    }
    // A node with "file" may leave "class" out or give the include class name; another class would
    // contradict the one that the included file's root brings.
    if (cls != nullptr && node.className != kIncludeClassName) {
      return fail(parentPath + node.className, "a node with \"file\" takes its class from that file");
    }
    node.className = std::string(kIncludeClassName);
  } else if (cls == nullptr) {
    return fail(parentPath + "?", "a node needs \"class\" (or \"file\" for an included layout)");
  } else if (node.className == kIncludeClassName) {
    return fail(parentPath + node.className, "an Include node needs \"file\"");
  }
  // Set before the remaining checks because they, and the paths of the children, are built on it.
  node.path = parentPath + node.className;
  if (!onlyKeys(json, {"class", "file", "id", "member", "owner", "selector", "properties", "children"}, node.path)) {
    return false;
  }
  // The node's own id is registered before those of its children, so a duplicate is reported at
  // the later node in document order.
  return compileNodeLinks(json, node) && compileChildren(json, node);
}

// Id, member and selector: what ties a node to timelines and to the code.
bool Compiler::compileNodeLinks(const Json::Value& json, LayoutNodeDesc& node) {
  std::string why;
  if (const Json::Value* id = member(json, "id")) {
    if (!lv::readString(*id, node.id, why) || node.id.empty()) return fail(node.path, "\"id\" is a non-empty string");
    // insert() both tests and records the id. Ids must be unique across the document because
    // tracks find their node by id alone. An included file's ids are not seen here, since only its
    // path is stored.
    if (!_nodeIds.insert(node.id).second) return fail(node.path, "duplicate id \"" + node.id + "\"");
  }
  if (const Json::Value* name = member(json, "member")) {
    if (!lv::readString(*name, node.member, why) || node.member.empty()) {
      return fail(node.path, "\"member\" is a non-empty string");
    }
  }
  if (const Json::Value* owner = member(json, "owner")) {
    // "owner" only says on which object the member is set, so it has no meaning without one.
    if (node.member.empty()) return fail(node.path, "\"owner\" without \"member\"");
    if (!readTarget(*owner, node.memberOwner, node.path, "owner")) return false;
  }
  if (const Json::Value* sel = member(json, "selector")) {
    if (node.isInclude()) return fail(node.path, "an included layout takes no selector");
    if (!sel->isObject()) {
      return fail(node.path, "\"selector\" is {\"name\": .., \"target\": \"root\" | \"owner\"}");
    }
    if (!onlyKeys(*sel, {"name", "target"}, node.path + ": selector")) return false;
    const Json::Value* name = member(*sel, "name");
    if (name == nullptr || !lv::readString(*name, node.selector, why) || node.selector.empty()) {
      return fail(node.path, "\"selector\" needs a \"name\"");
    }
    // "target" is optional; without it the descriptor's default target is kept.
    if (const Json::Value* target = member(*sel, "target")) {
      if (!readTarget(*target, node.selectorTarget, node.path, "target")) return false;
    }
  }
  if (const Json::Value* props = member(json, "properties")) {
    if (!props->isObject()) return fail(node.path, "\"properties\" is a JSON object");
    node.properties.reserve(props->size());
    // Names and values are copied unchecked, so a document that compiles may still hold properties
    // that its node's loader refuses. The copies let the document outlive the parsed JSON. jsoncpp
    // walks an object by key, so the list is in key order, not in the order of the file.
    for (auto it = props->begin(); it != props->end(); ++it) node.properties.push_back({it.name(), *it});
  }
  return true;
}

bool Compiler::compileChildren(const Json::Value& json, LayoutNodeDesc& node) {
  const Json::Value* children = member(json, "children");
  if (children == nullptr) return true;
  if (node.isInclude()) return fail(node.path, "an included layout takes no children");
  if (!children->isArray()) return fail(node.path, "\"children\" is an array");
  // Sized once before the loop, because compileNode() holds a reference to an element while it
  // works; growing the vector meanwhile would leave that reference dangling.
  node.children.resize(children->size());
  for (Json::ArrayIndex i = 0; i < children->size(); ++i) {
    // The recursion goes as deep as the JSON is nested, and the parser has already limited that.
    if (!compileNode((*children)[i], node.children[i], node.path + "/" + std::to_string(i) + ":")) return false;
  }
  return true;
}

// Both ends are allowed: with a duration of 2, a time of 2 passes and 2.5 fails. A sequence of
// duration 0 can therefore hold keyframes at time 0 only.
bool Compiler::readTime(const Json::Value& json, float& time, float duration, const std::string& path) {
  const Json::Value* t = member(json, "time");
  std::string why;
  if (t == nullptr) return fail(path, "missing \"time\"");
  if (!lv::readNumber(*t, time, why)) return fail(path, "\"time\": " + why);
  if (time < 0 || time > duration) return fail(path, "\"time\" lies outside the sequence's duration");
  return true;
}

// Reads the id, name and duration first, then the three keyframe lists, whose times are checked
// against that duration.
bool Compiler::compileSequence(const Json::Value& json, LayoutSequence& seq, const std::string& path) {
  if (!json.isObject()) return fail(path, "a sequence is a JSON object");
  if (!onlyKeys(json, {"id", "name", "duration", "next", "tracks", "callbacks", "sounds"}, path)) return false;
  const Json::Value* id = member(json, "id");
  const Json::Value* name = member(json, "name");
  const Json::Value* duration = member(json, "duration");
  std::string why;
  if (id == nullptr || !lv::readInt(*id, seq.id, 0, INT32_MAX, why)) return fail(path, "\"id\" is an integer >= 0");
  if (name == nullptr || !lv::readString(*name, seq.name, why) || seq.name.empty()) {
    return fail(path, "\"name\" is a non-empty string");
  }
  if (duration == nullptr || !lv::readNumber(*duration, seq.duration, why) || seq.duration < 0) {
    return fail(path, "\"duration\" is a number of seconds >= 0");
  }
  if (const Json::Value* next = member(json, "next")) {
    if (!lv::readInt(*next, seq.nextSequenceId, -1, INT32_MAX, why)) return fail(path, "\"next\" is a sequence id or -1");
  }
  // Shared by the three lists. An absent list is fine and leaves the vector empty; otherwise each
  // element is compiled into its slot with a path such as "sequences[0]/tracks[2]".
  auto each = [&](const char* key, auto& out, auto compileOne) {
    const Json::Value* list = member(json, key);
    if (list == nullptr) return true;
    if (!list->isArray()) return fail(path, std::string("\"") + key + "\" is an array");
    out.resize(list->size());
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
      if (!compileOne((*list)[i], out[i], path + "/" + key + "[" + std::to_string(i) + "]")) return false;
    }
    return true;
  };
  const float d = seq.duration;
  // The || stops at the first list that fails, which keeps the log to one fault.
  if (!each("tracks", seq.tracks, [&](const auto& j, auto& t, const auto& p) { return compileTrack(j, t, d, p); }) ||
      !each("callbacks", seq.callbacks, [&](const auto& j, auto& k, const auto& p) { return compileCallback(j, k, d, p); }) ||
      !each("sounds", seq.sounds, [&](const auto& j, auto& k, const auto& p) { return compileSound(j, k, d, p); })) {
    return false;
  }
  // The file may give keyframes in any order, while playback passes them by rising time. The
  // stable sort keeps those with equal times in file order, so two call-backs at 0.5 fire as they
  // were written.
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  std::stable_sort(seq.callbacks.begin(), seq.callbacks.end(), byTime);
  std::stable_sort(seq.sounds.begin(), seq.sounds.end(), byTime);
  // Two tracks on one property would overwrite each other's value every frame. The pair is the
  // key, so one node may still have a "position" and a "scale" track.
  std::set<std::pair<std::string, TrackProperty>> seen;
  for (const LayoutTrack& track : seq.tracks) {
    if (!seen.insert({track.nodeId, track.property}).second) {
      return fail(path, "two tracks animate the same property of node \"" + track.nodeId + "\"");
    }
  }
  return true;
}

// Matches the exact, case-sensitive spelling and leaves `out` alone when nothing matches. A new
// property needs an entry here and a case in readKeyValue().
bool readTrackProperty(const std::string& name, TrackProperty& out) {
  static const std::pair<const char*, TrackProperty> kNames[] = {
      {"position", TrackProperty::Position}, {"scale", TrackProperty::Scale},
      {"rotation", TrackProperty::Rotation}, {"opacity", TrackProperty::Opacity},
      {"visible", TrackProperty::Visible},   {"spriteFrame", TrackProperty::SpriteFrame},
      {"color", TrackProperty::Color}};
  for (const auto& [n, p] : kNames) {
    if (name == n) {
      out = p;
      return true;
    }
  }
  return false;
}

bool Compiler::compileTrack(const Json::Value& json, LayoutTrack& track, float duration, const std::string& path) {
  if (!json.isObject()) return fail(path, "a track is {\"node\", \"property\", \"keyframes\"}");
  if (!onlyKeys(json, {"node", "property", "keyframes"}, path)) return false;
  const Json::Value* node = member(json, "node");
  const Json::Value* property = member(json, "property");
  const Json::Value* keys = member(json, "keyframes");
  std::string why, propertyName;
  if (node == nullptr || !lv::readString(*node, track.nodeId, why)) return fail(path, "\"node\" is a node id");
  // This also turns away an empty "node", because compileNodeLinks() never records an empty id.
  if (!_nodeIds.contains(track.nodeId)) return fail(path, "no node has the id \"" + track.nodeId + "\"");
  if (property == nullptr || !lv::readString(*property, propertyName, why) ||
      !readTrackProperty(propertyName, track.property)) {
    return fail(path, "\"property\" is one of position, scale, rotation, opacity, visible, spriteFrame, color");
  }
  // Guarantees at least one keyframe per track, so code that shows a track's value has no empty
  // case to handle.
  if (keys == nullptr || !keys->isArray() || keys->empty()) return fail(path, "\"keyframes\" is a non-empty array");
  track.keyframes.resize(keys->size());
  for (Json::ArrayIndex i = 0; i < keys->size(); ++i) {
    const std::string keyPath = path + "/keyframes[" + std::to_string(i) + "]";
    // The property must be known by now, since it decides how each value is read.
    if (!compileKeyframe((*keys)[i], track.property, track.keyframes[i], duration, keyPath)) return false;
  }
  // Sorted only after the loop, so the indices in error paths match the positions in the file.
  // Keyframes with equal times keep their file order.
  std::stable_sort(track.keyframes.begin(), track.keyframes.end(),
                   [](const LayoutKeyframe& a, const LayoutKeyframe& b) { return a.time < b.time; });
  return true;
}

// A value that is not a string fails just as an unknown name does; the caller reports both with
// the same list of valid names.
bool readEasing(const Json::Value& v, LayoutEasing& out) {
  static const std::pair<const char*, LayoutEasing> kNames[] = {
      {"linear", LayoutEasing::Linear},  {"instant", LayoutEasing::Instant},
      {"easeIn", LayoutEasing::EaseIn},  {"easeOut", LayoutEasing::EaseOut},
      {"easeInOut", LayoutEasing::EaseInOut}};
  if (!v.isString()) return false;
  for (const auto& [n, e] : kNames) {
    if (v.asString() == n) {
      out = e;
      return true;
    }
  }
  return false;
}

// The property decides which field of the keyframe is filled; the others keep their defaults.
// Position and scale use both axes of `point`, rotation and opacity only its x, and the rest have
// fields of their own. Code reading a keyframe must therefore go by the track's property.
bool readKeyValue(const Json::Value& v, TrackProperty property, LayoutKeyframe& key, std::string& why) {
  switch (property) {
    case TrackProperty::Position: return lv::readPoint(v, key.point, why);
    case TrackProperty::Scale: return lv::readScale(v, key.point.value, why);
    case TrackProperty::Rotation: return lv::readNumber(v, key.point.value.x, why);
    case TrackProperty::Opacity: {
      // Read as an integer so that 127.5 or 300 is refused, then stored as a float beside the
      // other numeric values: 128 becomes 128.0.
      int opacity = 0;
      if (!lv::readInt(v, opacity, 0, 255, why)) return false;
      key.point.value.x = static_cast<float>(opacity);
      return true;
    }
    case TrackProperty::Visible: return lv::readBool(v, key.visible, why);
    case TrackProperty::SpriteFrame: return lv::readImage(v, key.image, why);
    case TrackProperty::Color: return lv::readColor3(v, key.color, why);
  }
  return false;
}

bool Compiler::compileKeyframe(const Json::Value& json, TrackProperty property, LayoutKeyframe& key,
                               float duration, const std::string& path) {
  if (!json.isObject()) return fail(path, "a keyframe is {\"time\", \"value\", \"easing\"}");
  if (!onlyKeys(json, {"time", "value", "easing"}, path)) return false;
  if (!readTime(json, key.time, duration, path)) return false;
  const Json::Value* value = member(json, "value");
  // Preset for the case where the key is absent, as readKeyValue() is then not called and nothing
  // else would fill in the reason.
  std::string why = "missing \"value\"";
  if (value == nullptr || !readKeyValue(*value, property, key, why)) return fail(path, "\"value\": " + why);
  if (const Json::Value* easing = member(json, "easing")) {
    if (!readEasing(*easing, key.easing)) {
      return fail(path, "\"easing\" is one of linear, instant, easeIn, easeOut, easeInOut");
    }
  }
  return true;
}

// Checks only the form of the entry. The selector stays a name here and is tied to a handler when
// the layout is built.
bool Compiler::compileCallback(const Json::Value& json, CallbackKeyframe& key, float duration,
                               const std::string& path) {
  if (!json.isObject()) return fail(path, "a call-back keyframe is {\"time\", \"selector\", \"target\"}");
  if (!onlyKeys(json, {"time", "selector", "target"}, path)) return false;
  if (!readTime(json, key.time, duration, path)) return false;
  const Json::Value* selector = member(json, "selector");
  std::string why;
  if (selector == nullptr || !lv::readString(*selector, key.selector, why) || key.selector.empty()) {
    return fail(path, "\"selector\" is a non-empty string");
  }
  const Json::Value* target = member(json, "target");
  return target == nullptr || readTarget(*target, key.target, path, "target");
}

bool Compiler::compileSound(const Json::Value& json, SoundKeyframe& key, float duration, const std::string& path) {
  if (!json.isObject()) return fail(path, "a sound keyframe is {\"time\", \"file\", \"pitch\", \"pan\", \"gain\"}");
  if (!onlyKeys(json, {"time", "file", "pitch", "pan", "gain"}, path)) return false;
  if (!readTime(json, key.time, duration, path)) return false;
  const Json::Value* file = member(json, "file");
  std::string why;
  if (file == nullptr || !lv::readString(*file, key.file, why) || key.file.empty()) {
    return fail(path, "\"file\" is a sound file path");
  }
  // Each pair joins a key to the address of its field, so one loop reads all three. An absent key
  // leaves its field at the default.
  for (auto [name, out] : {std::pair{"pitch", &key.pitch}, std::pair{"pan", &key.pan}, std::pair{"gain", &key.gain}}) {
    const Json::Value* v = member(json, name);
    if (v != nullptr && !lv::readNumber(*v, *out, why)) return fail(path, std::string("\"") + name + "\": " + why);
  }
  return true;
}

// Runs over the finished document, because a link may point to a sequence that comes later in the
// file.
bool Compiler::checkSequenceLinks(const LayoutDocument& doc) {
  std::set<int> ids;
  std::set<std::string> names;
  for (const LayoutSequence& seq : doc.sequences) {
    if (!ids.insert(seq.id).second) return fail("sequences", "duplicate sequence id " + std::to_string(seq.id));
    if (!names.insert(seq.name).second) return fail("sequences", "duplicate sequence name \"" + seq.name + "\"");
  }
  // A second pass, made once all ids are known. Sequence 0 may chain to 1 and 1 back to 0, or a
  // sequence to itself, which makes a loop; only a link to an id that does not exist is refused. A
  // negative id means no link.
  for (const LayoutSequence& seq : doc.sequences) {
    if (seq.nextSequenceId >= 0 && !ids.contains(seq.nextSequenceId)) {
      return fail("sequences", "\"" + seq.name + "\" chains to the unknown sequence id " +
                                   std::to_string(seq.nextSequenceId));
    }
  }
  if (doc.autoPlaySequenceId >= 0 && !ids.contains(doc.autoPlaySequenceId)) {
    return fail("(document)", "\"autoPlaySequenceId\" names no sequence");
  }
  return true;
}

}  // namespace

// Each axis has its own unit. With x at 50 percent, y at 20 in plain units and a parent of 320 by
// 480, the result is (160, 20). The parent's size is passed in on each call, so the stored value
// stays valid for a parent of another size.
Vec2 LayoutPoint::resolve(const Size& parent) const {
  return {unitX == LayoutUnit::Percent ? value.x * parent.width / 100.0f : value.x,
          unitY == LayoutUnit::Percent ? value.y * parent.height / 100.0f : value.y};
}

// Works like the point version: 100 percent of a parent width of 320 gives 320, while a plain
// height of 44 stays 44.
Size LayoutSize::resolve(const Size& parent) const {
  return {unitWidth == LayoutUnit::Percent ? value.width * parent.width / 100.0f : value.width,
          unitHeight == LayoutUnit::Percent ? value.height * parent.height / 100.0f : value.height};
}

// Gives null for an unknown id, -1 included, since compiled ids start at 0. The pointer leads into
// this document's vector, so it is good only while the document is alive.
const LayoutSequence* LayoutDocument::findSequence(int id) const {
  for (const LayoutSequence& seq : sequences) {
    if (seq.id == id) return &seq;
  }
  return nullptr;
}

// Compiled names are unique, so the first match is the only one. The pointer lives as long as the
// one found by id.
const LayoutSequence* LayoutDocument::findSequence(std::string_view name) const {
  for (const LayoutSequence& seq : sequences) {
    if (seq.name == name) return &seq;
  }
  return nullptr;
}

// Returns either a fully checked document or null with one logged line. It keeps no reference to
// `bytes`, so the caller may free them afterwards.
std::shared_ptr<const LayoutDocument> compileLayoutDocument(std::string_view bytes, const std::string& file) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // Comments are accepted in layout files but not stored in the parsed values.
  builder["allowComments"] = true;
  // Without this the parser would quietly keep just one of two equal keys in an object.
  builder["rejectDupKeys"] = true;
  // Refuses text after the end of the document, such as a second object left behind by a bad
  // merge.
  builder["failIfExtra"] = true;
  // Limits the top level to an object or an array, so compile() still has to refuse the array.
  builder["strictRoot"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value json;
  std::string errors;
  // Stays false when parse() throws, so both kinds of failure leave through the same branch below.
  bool parsed = false;
  try {
    parsed = reader->parse(bytes.data(), bytes.data() + bytes.size(), &json, &errors);
  } catch (const std::exception& e) {
    // The parser throws, rather than fails, on nesting deeper than its limit.
    errors = e.what();
  }
  if (!parsed) {
    logLayoutError(file, "(document)", "not valid JSON: " + flatten(errors));
    return nullptr;
  }
  auto doc = std::make_shared<LayoutDocument>();
  if (!Compiler(file).compile(json, *doc)) return nullptr;
  return doc;
}

// The shared form for layout faults: file, place in the document, reason. The texts are passed as
// arguments and not as the format, so a percent sign in a file name is printed as it stands.
void logLayoutError(const std::string& file, const std::string& path, const std::string& why) {
  ge::logAt(ge::LogPriority::Error, "LAYOUT", "%s: %s: %s", file.c_str(), path.c_str(), why.c_str());
}

}  // namespace ge
