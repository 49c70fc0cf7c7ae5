// A picture written a band of rows at a time is the file SDL_image writes
// for the whole picture, and a write that cannot finish says so.

#include "resources/PngWriter.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/Image.h"

namespace ge {
namespace {

std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Texels that vary in every channel, so filters and compression have work.
SurfacePtr pictureOf(int w, int h) {
  SurfacePtr surface = makeRGBA32Surface(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < w * 4; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 11) & 0xff);
  }
  return surface;
}

std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

TEST(PngWriterTest, BandsOfRowsMakeTheFileSdlImageMakesOfTheWholePicture) {
  struct Case {
    int w, h, band;
  };
  const Case cases[] = {{1, 1, 1}, {37, 23, 1}, {37, 23, 7}, {64, 48, 48}, {300, 130, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in bands of " + std::to_string(c.band));
    SurfacePtr picture = pictureOf(c.w, c.h);
    const std::string sdls = tempPath("sdl.png"), ours = tempPath("ours.png");
    ASSERT_EQ(IMG_SavePNG(picture.get(), sdls.c_str()), 0);
    PngWriter png(ours, c.w, c.h);
    for (int top = 0; top < c.h; top += c.band) {
      const auto* rows = static_cast<const uint8_t*>(picture->pixels) + top * picture->pitch;
      ASSERT_TRUE(png.writeRows(rows, picture->pitch, std::min(c.band, c.h - top)));
    }
    ASSERT_TRUE(png.finish());
    EXPECT_EQ(bytesOf(ours), bytesOf(sdls));
  }
}

TEST(PngWriterTest, AWriteThatCannotFinishIsRefused) {
  SurfacePtr picture = pictureOf(40, 30);
  const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
  {
    PngWriter png(tempPath("short.png"), 40, 30);
    ASSERT_TRUE(png.writeRows(pixels, picture->pitch, 29));
    EXPECT_FALSE(png.finish()) << "a row missing";
  }
  {
    PngWriter png(tempPath("long.png"), 40, 30);
    EXPECT_FALSE(png.writeRows(pixels, picture->pitch, 31)) << "a row too many";
    EXPECT_FALSE(png.finish());
  }
  {
    PngWriter png(tempPath("no-such-folder/x.png"), 40, 30);
    EXPECT_FALSE(png.writeRows(pixels, picture->pitch, 30)) << "a file that cannot be made";
    EXPECT_FALSE(png.finish());
  }
  {
    // The stream holds the last bytes back until it is closed: only then
    // does a full disk show.
    PngWriter png("/dev/full", 40, 30);
    png.writeRows(pixels, picture->pitch, 30);
    EXPECT_FALSE(png.finish()) << "a full disk";
  }
}

}  // namespace
}  // namespace ge
