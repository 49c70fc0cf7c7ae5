#pragma once
// Walks a scene's nodes the way they are drawn: parents before children,
// children by z-order then order of arrival.

#include <functional>
#include <string>

#include "core/Math.h"

namespace ge {
class Node;
}

namespace gunsim {

struct VisitedNode {
  ge::Node* node = nullptr;
  int depth = 0;       // 0 for the root of the walk
  bool shown = false;  // it and every ancestor visible
};

void walkTree(ge::Node* root, const std::function<void(const VisitedNode&)>& visit);

// The node's content rectangle in world space (design points), as an
// axis-aligned box.
ge::Rect worldBox(const ge::Node& node);

// The nth (1-based) shown node bound as layout member `member`, in walk
// order; null when there is none.
ge::Node* findShownMember(ge::Node* root, const std::string& member, int nth);

}  // namespace gunsim
