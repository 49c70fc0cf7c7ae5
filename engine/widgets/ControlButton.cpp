/*
 * Keeps a button's backgrounds and title attributes in maps keyed by state and derives what is
 * drawn from them. The setters for these record a value and end in needsLayout, which refreshes
 * the label, works out the content size, then stretches, centres and shows the backgrounds.
 * Lookups for drawing go through forState, so a state without an entry uses NORMAL's. The label
 * has to be refreshed before the size is computed, because the size depends on its measured text.
 * Pressing adds a scale action, driven by setHighlighted.
 */
#include "widgets/ControlButton.h"

#include <algorithm>

#include "core/Action.h"
#include "core/Log.h"
#include "widgets/Label.h"
#include "widgets/Scale9Sprite.h"
#include "widgets/Sprite.h"

namespace ge {

ControlButton* ControlButton::create() { return createRef<ControlButton>(); }

ControlButton* ControlButton::create(Node* background) {
  auto* button = createRef<ControlButton>();
  if (button && !button->initWithBackground(background)) return nullptr;
  return button;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontFile, float fontSize) {
  auto* button = createRef<ControlButton>();
  if (button && !button->initWithTitle(title, fontFile, fontSize)) return nullptr;
  return button;
}

bool ControlButton::init() { return Control::init(); }

// Succeeds with a null node too: the setter sees no change and returns early, leaving the button
// without a background.
bool ControlButton::initWithBackground(Node* background) {
  setBackgroundSpriteForState(background, State::NORMAL);
  return true;
}

// Font and size go straight into the maps so that the single layout pass started by
// setTitleForState finds all three values and can make the label at once.
bool ControlButton::initWithTitle(const std::string& title, const std::string& fontFile, float fontSize) {
  _titleFonts[State::NORMAL] = fontFile;
  _titleSizes[State::NORMAL] = fontSize;
  setTitleForState(title, State::NORMAL);
  return true;
}

// --- backgrounds ----------------------------------------------------------------

void ControlButton::setBackgroundSpriteForState(Node* background, State state) {
  auto it = _backgrounds.find(state);
  Node* old = it != _backgrounds.end() ? it->second.get() : nullptr;
  if (old == background) return;
  if (old) {
    removeChild(old, true);
    _backgrounds.erase(it);
  }
  if (background) {
    if (background->getParent()) background->removeFromParentAndCleanup(false);
    background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(background, -1);
    _backgrounds[state] = RefPtr<Node>(background);
    // Taken before needsLayout, which sets a Scale9Sprite to the button's size. Measured
    // afterwards, a 40 wide background under a 100 wide title would count as 100, and the button
    // could not shrink with a shorter title.
    if (state == State::NORMAL) _backgroundSize = background->getContentSize();
  }
  needsLayout();
}

// The new background is of NORMAL's kind so a stretched button stays stretched.
void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state) {
  if (!frame) return;
  Node* normal = getBackgroundSpriteForState(State::NORMAL);
  Node* background = nullptr;
  // A plain Sprite is made only when NORMAL's background is a Sprite and not a Scale9Sprite,
  // whatever the relation between the two classes.
  if (normal && !dynamic_cast<Scale9Sprite*>(normal) && dynamic_cast<Sprite*>(normal)) {
    background = Sprite::createWithSpriteFrame(frame);
  } else {
    background = Scale9Sprite::createWithSpriteFrame(frame);
  }
  if (!background) {
    logAt(LogPriority::Error, "BUTTON", "cannot make a background from a sprite frame");
    return;
  }
  // Recorded only once a background exists, so a failed creation leaves the previous frame and
  // background in place.
  _frames[state] = RefPtr<SpriteFrame>(frame);
  setBackgroundSpriteForState(background, state);
}

Node* ControlButton::getBackgroundSpriteForState(State state) const {
  auto it = _backgrounds.find(state);
  return it != _backgrounds.end() ? it->second.get() : nullptr;
}

Node* ControlButton::getCurrentBackground() const {
  const RefPtr<Node>* bg = forState(_backgrounds, getState());
  return bg ? bg->get() : nullptr;
}

SpriteFrame* ControlButton::getBackgroundSpriteFrameForState(State state) const {
  auto it = _frames.find(state);
  return it != _frames.end() ? it->second.get() : nullptr;
}

// --- title -------------------------------------------------------------------------

void ControlButton::setTitleForState(const std::string& title, State state) {
  // An empty title is still an entry of its own and hides NORMAL's text in this state.
  _titles[state] = title;
  needsLayout();
}

std::string ControlButton::getTitleForState(State state) const {
  const std::string* title = forState(_titles, state);
  return title ? *title : std::string();
}

void ControlButton::setTitleColorForState(Color3B color, State state) {
  _titleColors[state] = color;
  needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
  const Color3B* color = forState(_titleColors, state);
  return color ? *color : Color3B::WHITE;
}

void ControlButton::setTitleTTFForState(const std::string& fontFile, State state) {
  _titleFonts[state] = fontFile;
  needsLayout();
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
  _titleSizes[state] = size;
  needsLayout();
}

// --- layout ----------------------------------------------------------------------------

void ControlButton::setPreferredSize(const Size& size) {
  if (_preferredSize == size) return;
  _preferredSize = size;
  needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
  if (_marginH == horizontal && _marginV == vertical) return;
  _marginH = horizontal;
  _marginV = vertical;
  needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
  if (highlighted == isHighlighted()) return;
  Control::setHighlighted(highlighted);
  if (_zoomOnTouchDown) zoom(highlighted);
}

void ControlButton::needsLayout() {
  // A call that comes back here while the steps below run returns at once instead of recursing.
  if (_inLayout) return;
  _inLayout = true;
  updateTitle();
  Size size = _preferredSize;
  // A preferred size counts only when both sides are positive, so (200, 0) is ignored as a whole.
  // Example: a 40 x 40 background and a 60 x 20 label with margins 12 and 2 give a title of 84 x
  // 24 and a button of 84 x 40.
  if (size.width <= 0 || size.height <= 0) {
    const Size title = titleSize();
    size = Size(std::max(_backgroundSize.width, title.width), std::max(_backgroundSize.height, title.height));
  }
  setContentSize(size);
  layoutBackgrounds(size);
  if (_title) _title->setPosition(Vec2(size.width / 2, size.height / 2));
  _inLayout = false;
}

// The result points into the map, so it holds only while that entry stays; it is null when neither
// the state nor NORMAL has one.
template <class T>
const T* ControlButton::forState(const std::map<State, T>& map, State state) {
  auto it = map.find(state);
  if (it == map.end()) it = map.find(State::NORMAL);
  return it != map.end() ? &it->second : nullptr;
}

ControlButton::TitleStyle ControlButton::currentTitleStyle() const {
  const State state = getState();
  TitleStyle style;
  if (const std::string* text = forState(_titles, state)) style.text = *text;
  if (const Color3B* color = forState(_titleColors, state)) style.color = *color;
  if (const std::string* font = forState(_titleFonts, state)) style.fontFile = *font;
  if (const float* size = forState(_titleSizes, state)) style.fontSize = *size;
  return style;
}

// The label is made once a font is known; until then the title is only recorded.
void ControlButton::updateTitle() {
  const TitleStyle style = currentTitleStyle();
  _currentTitle = style.text;
  if (!_title) {
    if (style.fontFile.empty() || style.text.empty()) return;
    _title = Label::createWithTTF(style.text, style.fontFile, style.fontSize > 0 ? style.fontSize : 12);
    if (!_title) return;
    addChild(_title, 1);
  }
  // An existing label is kept even when the text becomes empty. A size of zero or less leaves its
  // last size, whereas a new label gets 12.
  _title->setFontFile(style.fontFile);
  if (style.fontSize > 0) _title->setFontSize(style.fontSize);
  _title->setString(style.text);
  _title->setTextColor(Color4B(style.color, 255));
}

void ControlButton::layoutBackgrounds(const Size& size) {
  Node* current = getCurrentBackground();
  // Hidden backgrounds are resized and centred too. With no entry for the current state or NORMAL,
  // current is null and all of them are hidden.
  for (auto& [state, background] : _backgrounds) {
    if (auto* nine = dynamic_cast<Scale9Sprite*>(background.get())) nine->setPreferredSize(size);
    background->setPosition(Vec2(size.width / 2, size.height / 2));
    background->setVisible(background.get() == current);
  }
}

Size ControlButton::titleSize() const {
  // Without text the margins must not count, or an empty title would still claim 24 x 4 with the
  // default margins.
  if (!_title || _currentTitle.empty()) return Size::ZERO;
  const Size text = _title->getContentSize();
  return Size(text.width + 2 * _marginH, text.height + 2 * _marginV);
}

// Zooms relative to the scale the button rests at, so a button scaled by its
// layout keeps its proportions.
void ControlButton::zoom(bool in) {
  // The resting scale is read only when no zoom is running. Pressed again during the release, a
  // button resting at 1.0 might stand at 1.05; taking that as rest would enlarge it to 1.155 and
  // leave it too big afterwards.
  if (in && !getActionByTag(kZoomActionTag)) {
    _restScaleX = getScaleX();
    _restScaleY = getScaleY();
  }
  // Stopped only after the test above, which looks for this very action.
  stopActionByTag(kZoomActionTag);
  const float factor = in ? kZoomScale : 1.0f;
  Action* action = ScaleTo::create(kZoomDuration, _restScaleX * factor, _restScaleY * factor);
  action->setTag(kZoomActionTag);
  runAction(action);
}

}  // namespace ge
