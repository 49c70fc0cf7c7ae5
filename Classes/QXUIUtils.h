#pragma once
// Small helpers for building interface nodes in code.

#include <string>

#include "widgets/Label.h"

class QXUIUtils {
 public:
  QXUIUtils() = delete;

  // A new font-file label showing `text` that copies the source's font (its
  // system-font name taken as a font file), size, anchor point and position,
  // with no fixed dimensions and left/top alignment. Not added to any parent.
  static ge::Label* cloneLableFrom(ge::Label* source, std::string text);
};
