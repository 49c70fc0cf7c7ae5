/*
 * Maps an open file for reading and writing, shared so that stores reach the file; a failed mmap
 * becomes null.
 */
#include "resources/SharedFileMap.h"

#include <sys/mman.h>

namespace ge::detail {

bool sharedMapsOffered() { return true; }

void* mapSharedFile(int fd, size_t size) {
  void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return at == MAP_FAILED ? nullptr : at;
}

void unmapSharedFile(void* at, size_t size) {
  if (at != nullptr) ::munmap(at, size);
}

}  // namespace ge::detail
