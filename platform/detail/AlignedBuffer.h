#pragma once
// Byte buffers that start on a cache-line boundary but are released with plain
// free(), like every buffer the engine's file reader hands out. Copies between
// two such buffers never hit the slow path that glibc's memcpy takes when the
// two addresses are a few bytes apart modulo the page size.

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace bigfile_detail {

inline constexpr size_t kBufferAlignment = 64;
// From this size on a block's start decides how fast it is copied.
inline constexpr size_t kAlignedFromSize = 4096;

// Null when out of memory. A zero size still gives a freeable, non-null block.
inline unsigned char* allocateAligned(size_t size) {
  void* p = nullptr;
  if (posix_memalign(&p, kBufferAlignment, size == 0 ? 1 : size) != 0) return nullptr;
  return static_cast<unsigned char*>(p);
}

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using OwnedBytes = std::unique_ptr<unsigned char, FreeDeleter>;

}  // namespace bigfile_detail
