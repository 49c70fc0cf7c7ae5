#pragma once
// The "node" lines of the event log: one per node of a scene, parents before
// children, with what tests read off the screen.

#include <string>

namespace ge {
class Node;
}

namespace gunsim {

class EventLog;

// `assetsRoot` is stripped from texture paths so the lines do not depend on
// where the assets lie.
void dumpTree(ge::Node* root, EventLog& log, const std::string& assetsRoot);

}  // namespace gunsim
