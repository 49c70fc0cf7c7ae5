#pragma once
// A picture stretched in nine parts: the corners keep their size, the edges
// stretch along one axis, the centre along both. The cap insets are the
// centre part, in points of the picture with the origin at its top-left (as
// picture editors show it); Rect::ZERO takes the middle third on each axis.
// The preferred size is the content size; when it is smaller than the two
// caps of an axis, the caps shrink in proportion and the centre vanishes.
// Anchor (0.5, 0.5).

#include <string>

#include "core/Math.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "resources/SpriteFrame.h"

namespace ge {

class Scale9Sprite : public Node {
 public:
  static Scale9Sprite* create();
  // Null when the picture or frame cannot be found (logged).
  static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                 const Rect& capInsets = Rect::ZERO);

  bool init() override;
  bool init(SpriteFrame* frame, const Rect& capInsets);

  // Keeps the preferred size when one was set, else takes the frame's size.
  void setSpriteFrame(SpriteFrame* frame);
  SpriteFrame* getSpriteFrame() const { return _frame.get(); }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return _capInsets; }
  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return getContentSize(); }
  // The picture's own size.
  Size getOriginalSize() const;
  void setContentSize(const Size& size) override;

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity,
            Color3B color) override;

 private:
  RefPtr<SpriteFrame> _frame;
  Rect _capInsets;
  bool _preferredSizeSet = false;
};

}  // namespace ge
