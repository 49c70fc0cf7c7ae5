// Pictures converted for the software renderer must hold exactly what SDL's
// own conversion gives, whatever their width and row padding.

#include "resources/detail/PixelConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ge::detail {
namespace {

TEST(ConvertToArgbTest, GivesWhatSdlsConversionGives) {
  struct Case {
    const char* what;
    int w, h;
    Uint32 format;
    int padding;  // bytes after each source row
  };
  const Case cases[] = {
      {"a whole number of blocks", 64, 3, SDL_PIXELFORMAT_ABGR8888, 0},
      {"a row ending mid-block", 13, 5, SDL_PIXELFORMAT_ABGR8888, 0},
      {"padded rows", 9, 4, SDL_PIXELFORMAT_ABGR8888, 12},
      {"one pixel", 1, 1, SDL_PIXELFORMAT_ABGR8888, 0},
      {"another format, left to SDL", 11, 3, SDL_PIXELFORMAT_RGB24, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int bytesPerPixel = SDL_BYTESPERPIXEL(c.format);
    const int fromPitch = c.w * bytesPerPixel + c.padding;
    std::vector<uint8_t> from(static_cast<size_t>(fromPitch) * c.h);
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint8_t>(i * 37 + 11);
    const int toPitch = c.w * 4 + 8;
    std::vector<uint8_t> ours(static_cast<size_t>(toPitch) * c.h, 0xAA), sdls(ours.size(), 0xAA);
    ASSERT_TRUE(convertToArgb(c.w, c.h, c.format, from.data(), fromPitch, ours.data(), toPitch));
    ASSERT_EQ(SDL_ConvertPixels(c.w, c.h, c.format, from.data(), fromPitch, SDL_PIXELFORMAT_ARGB8888, sdls.data(),
                                toPitch),
              0);
    EXPECT_EQ(ours, sdls);  // the padding after each row untouched too
    if (c.format != SDL_PIXELFORMAT_ABGR8888) continue;
    // Where they are, as a picture is made the renderer's own.
    std::vector<uint8_t> inPlace = from;
    ASSERT_TRUE(convertToArgb(c.w, c.h, c.format, inPlace.data(), fromPitch, inPlace.data(), fromPitch));
    for (int y = 0; y < c.h; ++y) {
      EXPECT_TRUE(std::equal(inPlace.begin() + y * fromPitch, inPlace.begin() + y * fromPitch + c.w * 4,
                             sdls.begin() + y * toPitch))
          << "row " << y;
    }
  }
}

}  // namespace
}  // namespace ge::detail
