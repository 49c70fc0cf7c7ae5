#pragma once
// A file's pages mapped into memory and shared with the system's page cache:
// what is stored there belongs to the file as soon as the store is done, so a
// process killed right after loses none of it. Not every platform offers
// that; where it does not, `mapSharedFile` gives null and callers write
// through their other way.

#include <cstddef>

namespace ge::detail {

// Whether this platform maps files so at all.
bool sharedMapsOffered();
// `size` bytes of the open file `fd` from its start, readable and writable;
// null when they cannot be mapped so.
void* mapSharedFile(int fd, size_t size);
void unmapSharedFile(void* at, size_t size);

}  // namespace ge::detail
