#pragma once
// The one kind of PNG every asset picture is: 8 bits a channel, RGBA, not
// interlaced, no chunks but IHDR, IDAT and IEND. Inflating with libdeflate
// in one call, into the picture's own memory, and undoing the row filters
// there decodes it in about half of libpng's time (a launch waits on its
// largest sheet).
//
// Anything else, and anything damaged, is refused rather than decoded: the
// caller then hands the bytes to libpng, which decodes or reports them
// exactly as before. A picture this decoder accepts decodes to the same
// pixels libpng gives.

#include <cstddef>
#include <cstdint>

#include "resources/Image.h"

namespace ge::detail {

// An RGBA32 surface, or null when the bytes are not such a PNG, are damaged
// in any way, or are wider or taller than `maxSide`.
SurfacePtr decodeRgbaPng(const uint8_t* bytes, size_t size, uint32_t maxSide);

}  // namespace ge::detail
