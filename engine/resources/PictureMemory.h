#pragma once
// Memory for a decoded picture's pixels, freed with SDL_free as SDL frees
// the pixels of surfaces it made itself.
//
// A launch decodes some 80 MB of pictures into memory never touched before,
// and taking that memory a 4 KiB page at a time costs more than inflating
// into it. A large picture is placed on whole 2 MiB pages, which the kernel
// is asked to back with huge pages where it offers them; the tail short of a
// whole huge page, and every small picture, stay on ordinary pages.

#include <cstddef>

namespace ge {

// Null when there is no memory. Free with SDL_free (or std::free).
void* allocatePictureMemory(size_t bytes);

}  // namespace ge
