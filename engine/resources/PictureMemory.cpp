#include "resources/PictureMemory.h"

#include <SDL.h>

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace ge {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// SDL_free must be able to free what is handed out here: true unless the
// program gave SDL memory functions of its own.
bool sdlFreesWithTheCLibrary() {
  SDL_malloc_func mallocFn = nullptr;
  SDL_calloc_func callocFn = nullptr;
  SDL_realloc_func reallocFn = nullptr;
  SDL_free_func original = nullptr;
  SDL_free_func current = nullptr;
  SDL_GetOriginalMemoryFunctions(&mallocFn, &callocFn, &reallocFn, &original);
  SDL_GetMemoryFunctions(&mallocFn, &callocFn, &reallocFn, &current);
  return current == original;
}

}  // namespace

void* allocatePictureMemory(size_t bytes) {
  if (bytes < kHugePage || !sdlFreesWithTheCLibrary()) return SDL_malloc(bytes);
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePage, bytes) != 0) return nullptr;
  // Only whole huge pages: one holding the tail would count memory the picture never uses.
  (void)madvise(memory, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
  return memory;
}
#else
void* allocatePictureMemory(size_t bytes) { return SDL_malloc(bytes); }
#endif

}  // namespace ge
