#pragma once
// A push button: a background and an optional title per state, zoom while
// pressed, and the touch events of Control.
//
// Backgrounds are nodes (a Scale9Sprite or a Sprite), one per state; the one
// of the current state is shown, a state without its own shows NORMAL's.
// setBackgroundSpriteFrameForState makes a background of the same kind as
// NORMAL's (a Scale9Sprite when there is none) showing the frame, so setting
// the current state's frame changes what is drawn at once. The title is one
// TTF label whose text, colour, font and size follow the state (falling back
// to NORMAL's).
//
// The content size is the preferred size when one is set, else the NORMAL
// background's size, grown to hold the title plus the margins. Backgrounds
// are stretched to it when they are Scale9Sprites, centred otherwise.
// Anchor (0.5, 0.5).

#include <map>
#include <string>

#include "core/Math.h"
#include "widgets/Control.h"

namespace ge {

class Label;
class SpriteFrame;

class ControlButton : public Control {
 public:
  // While pressed the button is scaled by kZoomScale (relative to its resting scale).
  static constexpr float kZoomScale = 1.1f;
  static constexpr float kZoomDuration = 0.05f;
  static constexpr int kZoomActionTag = 0x6a0c;

  static ControlButton* create();
  // The node becomes NORMAL's background.
  static ControlButton* create(Node* background);
  // A title with a TTF font file and size, no background.
  static ControlButton* create(const std::string& title, const std::string& fontFile, float fontSize);
  bool init() override;
  bool initWithBackground(Node* background);
  bool initWithTitle(const std::string& title, const std::string& fontFile, float fontSize);

  // --- backgrounds ----------------------------------------------------------
  void setBackgroundSpriteForState(Node* background, State state);
  // Null is ignored.
  void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
  // The state's own background, or null.
  Node* getBackgroundSpriteForState(State state) const;
  // The background drawn now (the current state's, or NORMAL's).
  Node* getCurrentBackground() const;
  // The frame last given for the state through setBackgroundSpriteFrameForState, or null.
  SpriteFrame* getBackgroundSpriteFrameForState(State state) const;

  // --- title ----------------------------------------------------------------
  void setTitleForState(const std::string& title, State state);
  std::string getTitleForState(State state) const;
  void setTitleColorForState(Color3B color, State state);
  Color3B getTitleColorForState(State state) const;
  void setTitleTTFForState(const std::string& fontFile, State state);
  void setTitleTTFSizeForState(float size, State state);
  // The title label (null until a title and a font are known).
  Label* getTitleLabel() const { return _title; }
  // Title text shown now.
  const std::string& getCurrentTitle() const { return _currentTitle; }

  // --- layout -----------------------------------------------------------------
  void setPreferredSize(const Size& size);
  const Size& getPreferredSize() const { return _preferredSize; }
  // Space kept around the title (points, each side).
  void setMargins(float horizontal, float vertical);
  void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
  bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }

  void setHighlighted(bool highlighted) override;

 protected:
  void needsLayout() override;

 private:
  struct TitleStyle {
    std::string text;
    Color3B color = Color3B::WHITE;
    std::string fontFile;
    float fontSize = 0;
  };
  template <class T>
  static const T* forState(const std::map<State, T>& map, State state);
  TitleStyle currentTitleStyle() const;
  void updateTitle();
  void layoutBackgrounds(const Size& size);
  Size titleSize() const;
  void zoom(bool in);

  std::map<State, RefPtr<Node>> _backgrounds;  // children of the button
  std::map<State, RefPtr<SpriteFrame>> _frames;
  std::map<State, std::string> _titles;
  std::map<State, Color3B> _titleColors;
  std::map<State, std::string> _titleFonts;
  std::map<State, float> _titleSizes;
  Label* _title = nullptr;  // child of the button
  std::string _currentTitle;
  Size _preferredSize;
  Size _backgroundSize;  // NORMAL's background as given
  float _marginH = 12;
  float _marginV = 2;
  float _restScaleX = 1.0f;
  float _restScaleY = 1.0f;
  bool _zoomOnTouchDown = true;
  bool _inLayout = false;
};

}  // namespace ge
