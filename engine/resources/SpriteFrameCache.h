#pragma once
// Sprite frames by name, filled from sprite-sheet property lists.
//
// A sheet is a plist with a "frames" dictionary (frame name -> frame entry) and
// a "metadata" dictionary whose "format" is 2 (keys frame, offset, rotated,
// sourceSize; format 1 is the same without rotated) or 3 (keys textureRect,
// spriteOffset, textureRotated, spriteSourceSize). Rectangles are written
// "{{x,y},{w,h}}", points and sizes "{x,y}". The texture is
// "metadata"/"textureFileName" in the plist's folder, else the plist's own
// path with ".png" for ".plist". Files are read through FileUtils.

#include <set>
#include <string>
#include <unordered_map>

#include "core/Ref.h"
#include "resources/SpriteFrame.h"
#include "resources/Value.h"

namespace ge {

class Texture2D;

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  static void resetForTests();

  // Loading a sheet that is already loaded does nothing. A sheet that cannot
  // be read, or whose texture cannot be loaded, adds nothing (logged "FRAMES: ...").
  void addSpriteFramesWithFile(const std::string& plist);
  void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  // Null for an unknown name (no log: callers probe for optional frames).
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  // A frame of the same name is replaced.
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  size_t getSpriteFrameCount() const { return _frames.size(); }

 private:
  SpriteFrameCache() = default;
  void addFrames(const std::string& fullPath, const ValueMap& sheet, Texture2D* texture);

  std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
  std::set<std::string> _loadedSheets;  // full paths
};

}  // namespace ge
