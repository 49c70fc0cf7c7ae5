/*
 * Builds a label styled after another; the source must not be null, and the result is null when
 * the new label cannot be created.
 */
#include "QXUIUtils.h"

ge::Label* QXUIUtils::cloneLableFrom(ge::Label* source, std::string text) {
  ge::Label* label = ge::Label::createWithTTF(text, source->getSystemFontName(), source->getSystemFontSize(),
                                              ge::Size::ZERO, ge::TextHAlignment::LEFT, ge::TextVAlignment::TOP);
  if (label == nullptr) return nullptr;
  label->setAnchorPoint(source->getAnchorPoint());
  label->setPosition(source->getPosition());
  return label;
}
