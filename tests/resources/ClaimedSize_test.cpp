// A header that claims more pixels than its file could ever hold is refused
// by every decoder before the picture is allocated; a picture its data can
// really hold, however well it compresses, still decodes.

#include "resources/ClaimedSize.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ResourcesTestSupport.h"
#include "resources/Image.h"

namespace ge {
namespace {

using Bytes = std::vector<uint8_t>;

void putBigEndian(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  putBigEndian(out, libdeflate_crc32(0, typed.data(), typed.size()));
}

Bytes png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, uint8_t interlace, const Bytes& rows) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  putBigEndian(header, width);
  putBigEndian(header, height);
  header.insert(header.end(), {depth, colour, 0, 0, interlace});
  putChunk(out, "IHDR", header);
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
  Bytes stream(libdeflate_zlib_compress_bound(compressor, rows.size()));
  stream.resize(libdeflate_zlib_compress(compressor, rows.data(), rows.size(), stream.data(), stream.size()));
  libdeflate_free_compressor(compressor);
  putChunk(out, "IDAT", stream);
  putChunk(out, "IEND", {});
  return out;
}

// A baseline JPEG's markers up to its frame header, as a damaged file may
// end: the frame claims its size and nothing follows.
Bytes jpegClaiming(uint16_t width, uint16_t height) {
  Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const Bytes frame = {0xFF, 0xC0, 0, 11, 8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                       static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 1, 1, 0x11, 0};
  out.insert(out.end(), frame.begin(), frame.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

Bytes realJpeg(int width, int height) {
  SurfacePtr surface = makeRGBA32Surface(width, height);
  SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 200, 40, 90, 255));
  Bytes out(1 << 20);
  SDL_RWops* stream = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  IMG_SaveJPG_RW(surface.get(), stream, 0, 90);
  out.resize(static_cast<size_t>(SDL_RWtell(stream)));
  SDL_RWclose(stream);
  return out;
}

// The largest block SDL is asked for while alive: every decoder gets the
// picture's memory from SDL, so this is what a claim costs.
class LargestAllocation {
 public:
  LargestAllocation() {
    SDL_GetMemoryFunctions(&_malloc, &_calloc, &_realloc, &_free);
    active = this;
    SDL_SetMemoryFunctions(
        [](size_t size) { return active->note(size), active->_malloc(size); },
        [](size_t count, size_t size) { return active->note(count * size), active->_calloc(count, size); },
        [](void* p, size_t size) { return active->note(size), active->_realloc(p, size); },
        [](void* p) { active->_free(p); });
  }
  ~LargestAllocation() {
    SDL_SetMemoryFunctions(_malloc, _calloc, _realloc, _free);
    active = nullptr;
  }
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;
  size_t largest() const { return _largest; }

 private:
  void note(size_t size) { _largest = std::max(_largest, size); }
  static inline LargestAllocation* active = nullptr;
  SDL_malloc_func _malloc = nullptr;
  SDL_calloc_func _calloc = nullptr;
  SDL_realloc_func _realloc = nullptr;
  SDL_free_func _free = nullptr;
  size_t _largest = 0;
};

struct ClaimCase {
  const char* name;
  Bytes bytes;
  bool refused;  // for its claim, with the line that says so
};

TEST(ClaimedSizeTest, EveryDecoderRefusesAClaimItsFileCannotHoldBeforeAllocatingIt) {
  const Bytes row(16384 * 4 + 1, 0);
  const ClaimCase cases[] = {
      {"16384x16384 RGBA in a few bytes (the quick path's kind)", png(16384, 16384, 8, 6, 0, row), true},
      {"16384x16384 RGB (libpng's kind)", png(16384, 16384, 8, 2, 0, row), true},
      {"16384x16384 at one bit a pixel", png(16384, 16384, 1, 0, 0, Bytes(16384 / 8 + 1, 0)), true},
      {"interlaced 8192x8192 RGBA", png(8192, 8192, 8, 6, 1, row), true},
      {"a JPEG frame of 16384x16384 and no data", jpegClaiming(16384, 16384), true},
  };
  for (const ClaimCase& c : cases) {
    restest::LogTap log;
    LargestAllocation allocation;
    EXPECT_TRUE(Image::decode(c.bytes.data(), c.bytes.size(), "claim.png").isNull()) << c.name;
    EXPECT_TRUE(log.contains("TEXTURE: cannot decode claim.png: its header claims")) << c.name;
    EXPECT_LT(allocation.largest(), size_t{1} << 20) << c.name;
  }
}

TEST(ClaimedSizeTest, PicturesTheirDataCanHoldStillDecode) {
  // All zeros: as far as deflate shrinks anything, close to its limit.
  const uint32_t side = 1024;
  Bytes zeros;
  for (uint32_t r = 0; r < side; ++r) zeros.insert(zeros.end(), side * 4 + 1, 0);
  const Bytes flat = png(side, side, 8, 6, 0, zeros);
  ASSERT_GT(zeros.size() / flat.size(), 900u) << "the fixture does not compress as far as meant";
  const Bytes jpeg = realJpeg(256, 128);
  const struct {
    const char* name;
    Bytes bytes;
    int width;
  } cases[] = {{"a flat 1024x1024 PNG", flat, 1024}, {"a flat 256x128 JPEG", jpeg, 256}};
  for (const auto& c : cases) {
    restest::LogTap log;
    const Image image = Image::decode(c.bytes.data(), c.bytes.size(), "flat");
    EXPECT_EQ(image.getWidth(), c.width) << c.name;
    EXPECT_FALSE(log.contains("claims")) << c.name;
  }
}

}  // namespace
}  // namespace ge
