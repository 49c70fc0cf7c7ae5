#pragma once
// The loaders of every layout class the game has, in one library: every
// screen reads its layout through it. Made at the first read and kept for
// the process, since a shot reads a layout too and loaders hold no state.

#include "layout/NodeLoaderLibrary.h"

class GameLoaders {
 public:
  // The engine's classes and the game's; never null.
  static ge::NodeLoaderLibrary* library();
};
