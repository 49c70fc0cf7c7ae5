#include "resources/SharedFileMap.h"

namespace ge::detail {

// The page's files live in memory and are saved by the writes that reach
// them; a mapping's stores would reach them only when it is unmapped.
bool sharedMapsOffered() { return false; }

void* mapSharedFile(int, size_t) { return nullptr; }

void unmapSharedFile(void*, size_t) {}

}  // namespace ge::detail
