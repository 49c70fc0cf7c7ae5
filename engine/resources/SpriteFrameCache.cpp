/*
 * Turns sprite-sheet property lists into named frames that share one texture. A load resolves the
 * sheet's full path, stops if that path is already recorded, reads the plist, settles on a texture
 * and then hands both to addFrames, which picks the key names by format and builds the frames. Two
 * containers carry the state: frames by name, and the full paths of sheets already taken in. A
 * path is recorded only at the end of addFrames, so a load that stopped earlier can be tried
 * again.
 */
#include "resources/SpriteFrameCache.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "core/Log.h"
#include "resources/FileUtils.h"
#include "resources/Texture2D.h"
#include "resources/TextureCache.h"
#include "resources/Value.h"

namespace ge {
namespace {

// The numbers of "{{x,y},{w,h}}" or "{x,y}"; nothing unless exactly `count`.
std::optional<std::vector<float>> parseNumbers(const std::string& text, size_t count) {
  // Braces, commas and spaces all count as separators and nesting is not checked:
  // "{{2,3},{40,50}}" gives 2, 3, 40, 50. The count is what tells a rectangle from a point.
  std::vector<float> numbers;
  const char* p = text.c_str();
  while (*p != '\0') {
    if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
      ++p;
      continue;
    }
    char* end = nullptr;
    float value = std::strtof(p, &end);
    // strtof leaves `end` at `p` when no number starts there; without this exit the loop would
    // never advance.
    if (end == p) return std::nullopt;
    numbers.push_back(value);
    p = end;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

std::optional<Rect> parseRect(const Value& value) {
  auto n = parseNumbers(value.asString(), 4);
  if (!n) return std::nullopt;
  return Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<Vec2> parsePoint(const Value& value) {
  auto n = parseNumbers(value.asString(), 2);
  if (!n) return std::nullopt;
  return Vec2((*n)[0], (*n)[1]);
}

// A missing key yields the shared null value, so lookups can be chained without testing each step.
// The reference otherwise points into `map` and must not outlive it.
const Value& entry(const ValueMap& map, const char* key) {
  auto found = map.find(key);
  return found == map.end() ? Value::Null : found->second;
}

struct FrameKeys {
  const char* rect;
  const char* offset;
  const char* rotated;
  const char* sourceSize;
};

std::optional<FrameKeys> keysForFormat(int format) {
  switch (format) {
    case 1:
    case 2:
      return FrameKeys{"frame", "offset", "rotated", "sourceSize"};
    case 3:
      return FrameKeys{"textureRect", "spriteOffset", "textureRotated", "spriteSourceSize"};
    default:
      return std::nullopt;
  }
}

// Only the rectangle is required; null tells addFrames to skip the entry. With "{{2,3},{40,50}}"
// and no source size, the original size becomes 40 x 50.
SpriteFrame* makeFrame(const ValueMap& entryMap, const FrameKeys& keys, Texture2D* texture) {
  auto rect = parseRect(entry(entryMap, keys.rect));
  if (!rect) return nullptr;
  // Sheets leave the offset out for untrimmed frames, and the source size
  // when nothing was trimmed.
  Vec2 offset = parsePoint(entry(entryMap, keys.offset)).value_or(Vec2::ZERO);
  std::optional<Vec2> source = parsePoint(entry(entryMap, keys.sourceSize));
  Size originalSize = source ? Size(source->x, source->y) : rect->size;
  bool rotated = entry(entryMap, keys.rotated).asBool();
  return SpriteFrame::create(texture, *rect, rotated, offset, originalSize);
}

// Keeps the trailing slash so a file name can be appended directly: "ui/hero.plist" gives "ui/",
// and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string defaultTexturePath(const std::string& plist) {
  size_t dot = plist.find_last_of('.');
  size_t slash = plist.find_last_of('/');
  // A dot counts only after the last slash: "ui/hero.plist" becomes "ui/hero.png", while
  // "v1.2/hero" becomes "v1.2/hero.png" rather than "v1.png".
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? plist.substr(0, dot) : plist) + ".png";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
  static SpriteFrameCache instance;
  return &instance;
}

void SpriteFrameCache::resetForTests() {
  SpriteFrameCache* cache = getInstance();
  cache->_frames.clear();
  cache->_loadedSheets.clear();
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  // An empty texture name asks the other overload to work the texture out from the sheet.
  addSpriteFramesWithFile(plist, std::string());
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (isSpriteFramesWithFileLoaded(plist)) return;
  ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
  if (sheet.empty()) {
    logAt(LogPriority::Error, "FRAMES", "cannot read sprite sheet %s", plist.c_str());
    return;
  }
  std::string texturePath = textureFile;
  if (texturePath.empty()) {
    std::string named = entry(entry(sheet, "metadata").asValueMap(), "textureFileName").asString();
    texturePath = named.empty() ? defaultTexturePath(plist) : folderOf(plist) + named;
  }
  Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
  if (texture == nullptr) {
    logAt(LogPriority::Error, "FRAMES", "no texture %s for sprite sheet %s", texturePath.c_str(), plist.c_str());
    return;
  }
  addFrames(fullPath, sheet, texture);
}

// The caller's texture is used as given; the texture name in the sheet's metadata is not
// consulted.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  GE_EXPECT(texture != nullptr, "addSpriteFramesWithFile needs a texture");
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
  if (isSpriteFramesWithFileLoaded(plist)) return;
  ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
  if (sheet.empty()) {
    logAt(LogPriority::Error, "FRAMES", "cannot read sprite sheet %s", plist.c_str());
    return;
  }
  addFrames(fullPath, sheet, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
  return _loadedSheets.count(FileUtils::getInstance()->fullPathForFilename(plist)) != 0;
}

void SpriteFrameCache::addFrames(const std::string& fullPath, const ValueMap& sheet, Texture2D* texture) {
  const ValueMap& metadata = entry(sheet, "metadata").asValueMap();
  // Sheets without metadata are the oldest writers' format 0, which we do not read.
  int format = entry(metadata, "format").asInt();
  // Checked before any frame is stored, so an unsupported sheet adds nothing and stays unrecorded.
  std::optional<FrameKeys> keys = keysForFormat(format);
  if (!keys) {
    logAt(LogPriority::Error, "FRAMES", "%s has sprite-sheet format %d, which is not supported", fullPath.c_str(),
          format);
    return;
  }
  for (const auto& [name, value] : entry(sheet, "frames").asValueMap()) {
    const ValueMap& entryMap = value.asValueMap();
    SpriteFrame* frame = makeFrame(entryMap, *keys, texture);
    if (frame == nullptr) {
      logAt(LogPriority::Warn, "FRAMES", "frame %s of %s has no valid rectangle", name.c_str(), fullPath.c_str());
      continue;
    }
    _frames[name] = frame;
    // Aliases share the same frame object, and each adds to the frame count: one frame with two
    // new aliases counts as three.
    for (const Value& alias : entry(entryMap, "aliases").asValueVector()) _frames[alias.asString()] = frame;
  }
  // Reached even when some entries were skipped, so a repeated load does not retry those.
  _loadedSheets.insert(fullPath);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto found = _frames.find(name);
  return found == _frames.end() ? nullptr : found->second.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
  GE_EXPECT(frame != nullptr, "addSpriteFrame needs a frame");
  _frames[name] = frame;
}

// Aliases of the frame stay, and so does its sheet's record: loading that sheet again will not
// bring the name back until removeSpriteFrames has run.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
  _frames.clear();
  // Cleared together with the frames; a path left here would make the next load of that sheet
  // return early with no frames.
  _loadedSheets.clear();
}

}  // namespace ge
