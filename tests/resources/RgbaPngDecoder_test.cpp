// The quick PNG path: a picture it takes must come out exactly as libpng
// decodes it, and anything it does not take must reach libpng untouched, so
// that Image::decode gives what it gave before.

#include "resources/RgbaPngDecoder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "DeflateFixtures.h"
#include "ResourcesTestSupport.h"
#include "resources/Image.h"

namespace ge {
namespace {

using Bytes = std::vector<uint8_t>;

// The side limit handed to the decoder wherever a case does not set its own; no fixture here comes
// near it.
constexpr uint32_t kMaxSide = 16384;

void putBigEndian(Bytes& out, uint32_t value) {
  // The shift is signed so that the loop can end: it runs 24, 16, 8, 0 and stops at -8.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends one PNG chunk. The length counts the data alone, while the CRC covers type and data,
// hence the joined copy. `type` must have at least four characters.
void putChunk(Bytes& out, const char* type, const Bytes& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  putBigEndian(out, libdeflate_crc32(0, typed.data(), typed.size()));
}

// The order of the comparisons settles ties: left first, then above, then the corner. With left
// 12, above 6 and corner 10, p is 8 and the distances are 4, 2 and 2, so above wins and the result
// is 6.
int paeth(int left, int above, int upperLeft) {
  const int p = left + above - upperLeft;
  const int toLeft = std::abs(p - left), toAbove = std::abs(p - above), toCorner = std::abs(p - upperLeft);
  if (toLeft <= toAbove && toLeft <= toCorner) return left;
  return toAbove <= toCorner ? above : upperLeft;
}

// The filtered rows of `pixelBytes`-byte pixels, each row with the filter
// `filterOfRow(row)`, straight from the format's definition.
template <typename FilterOfRow>
Bytes filterRows(const Bytes& pixels, size_t rowBytes, size_t pixelBytes, FilterOfRow filterOfRow) {
  const size_t height = pixels.size() / rowBytes;
  Bytes out;
  for (size_t row = 0; row < height; ++row) {
    const int filter = filterOfRow(row);
    // Every row starts with its filter byte, so the output has rowBytes + 1 bytes per row.
    out.push_back(static_cast<uint8_t>(filter));
    for (size_t i = 0; i < rowBytes; ++i) {
      const size_t p = pixelBytes;
      const int x = pixels[row * rowBytes + i];
      // Neighbours outside the picture count as 0. The left neighbour is the same channel one
      // whole pixel back, not the previous byte.
      const int left = i >= p ? pixels[row * rowBytes + i - p] : 0;
      const int above = row > 0 ? pixels[(row - 1) * rowBytes + i] : 0;
      const int upperLeft = row > 0 && i >= p ? pixels[(row - 1) * rowBytes + i - p] : 0;
      // Predictors come from the unfiltered pixels, and in int, so left + above can reach 510
      // without wrapping before it is halved.
      const int predictor[] = {0, left, above, (left + above) / 2, paeth(left, above, upperLeft)};
      // The difference wraps modulo 256: 3 minus 200 is -197, stored as 59. The modulo 5 only
      // keeps the index inside the table; the byte written above stays as given.
      out.push_back(static_cast<uint8_t>(x - predictor[filter % 5]));
    }
  }
  return out;
}

Bytes zlibCompress(const Bytes& data) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  Bytes out(libdeflate_zlib_compress_bound(compressor, data.size()));
  // The buffer starts at the compressor's worst-case bound, so the call can't run out of room, and
  // is then cut to the size actually produced.
  out.resize(libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  return out;
}

// A small PNG made chunk by chunk, so a test can put in exactly what it means to.
struct PngSpec {
  // The defaults describe a 7 by 5 picture with 8-bit RGBA, a kind the quick path takes, so a test
  // names only what it changes.
  uint32_t width = 7;
  uint32_t height = 5;
  uint8_t bitDepth = 8;
  uint8_t colourType = 6;
  uint8_t interlace = 0;
  int filter = -1;  // every row's filter; -1 cycles through the five
  size_t idatPieces = 1;
  std::optional<std::string> chunkBeforeData;  // an ancillary chunk (its type), before IDAT
  bool chunkBetweenData = false;               // a tEXt between two IDATs
  bool withEnd = true;

  // The comma expressions assign and then yield *this, which lets the case tables chain the
  // setters on a temporary.
  PngSpec& size(uint32_t w, uint32_t h) { return width = w, height = h, *this; }
  PngSpec& rowFilter(int f) { return filter = f, *this; }
  PngSpec& colour(uint8_t type) { return colourType = type, *this; }
  PngSpec& depth(uint8_t bits) { return bitDepth = bits, *this; }
  PngSpec& interlaced() { return interlace = 1, *this; }
  PngSpec& dataIn(size_t pieces) { return idatPieces = pieces, *this; }
  PngSpec& before(const std::string& type) { return chunkBeforeData = type, *this; }
  PngSpec& textBetweenData() { return chunkBetweenData = true, *this; }
  PngSpec& noEnd() { return withEnd = false, *this; }
};

// Gives 4 for the default spec and 8 for RGBA at 16 bits. Depths below 8 could round down to 0,
// which filterRows would then divide by.
size_t pixelBytes(const PngSpec& spec) {
  const size_t channels = spec.colourType == 6 ? 4 : spec.colourType == 2 ? 3 : spec.colourType == 4 ? 2 : 1;
  return channels * spec.bitDepth / 8;
}

// The fixed seed makes the same picture on every run, so a failure can be repeated.
Bytes randomPixels(const PngSpec& spec, unsigned seed) {
  std::mt19937 random(seed);
  Bytes pixels(pixelBytes(spec) * spec.width * spec.height);
  // Runs of equal bytes as well as noise, so every filter meets both.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 12) % 3 == 0 ? 200 : static_cast<uint8_t>(random());
  return pixels;
}

// The PNG around a zlib stream given as it is.
Bytes makePngAround(const PngSpec& spec, const Bytes& stream) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  putBigEndian(header, spec.width);
  putBigEndian(header, spec.height);
  header.insert(header.end(), {spec.bitDepth, spec.colourType, 0, 0, spec.interlace});
  putChunk(png, "IHDR", header);
  if (spec.chunkBeforeData) putChunk(png, spec.chunkBeforeData->c_str(), Bytes{0, 0, 0x45, 0x55});
  const size_t piece = stream.size() / spec.idatPieces + 1;
  for (size_t at = 0, n = 0; at < stream.size(); at += piece, ++n) {
    if (n == 1 && spec.chunkBetweenData) putChunk(png, "tEXt", Bytes{'k', 0, 'v'});
    putChunk(png, "IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                stream.begin() + static_cast<long>(std::min(stream.size(), at + piece))));
  }
  if (spec.withEnd) putChunk(png, "IEND", {});
  return png;
}

Bytes makePng(const PngSpec& spec, const Bytes& filteredOrEmpty = {}) {
  Bytes filtered = filteredOrEmpty;
  if (filtered.empty()) {
    const int filter = spec.filter;
    filtered = filterRows(randomPixels(spec, spec.width * 31 + spec.height), pixelBytes(spec) * spec.width,
                          pixelBytes(spec),
                          [filter](size_t row) { return filter >= 0 ? filter : static_cast<int>(row % 5); });
  }
  return makePngAround(spec, zlibCompress(filtered));
}

// What libpng's simplified reader makes of the bytes, as Image::decode asks it.
std::optional<Bytes> libpngPixels(const Bytes& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Bytes pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, the layout that surfacePixels also produces.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return pixels;
}

Bytes surfacePixels(const SDL_Surface* surface) {
  Bytes pixels;
  for (int row = 0; row < surface->h; ++row) {
    // Rows are found through the pitch, which may be larger than width times 4; copying just the
    // pixels keeps padding out of the comparison.
    const auto* start = static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch;
    pixels.insert(pixels.end(), start, start + surface->w * 4);
  }
  return pixels;
}

std::optional<Bytes> imagePixels(const Bytes& png) {
  // Catches the log lines of pictures that fail to decode, so expected refusals don't clutter the
  // test output.
  restest::LogTap quiet;
  const Image image = Image::decode(png.data(), png.size(), "test.png");
  // A null image becomes nullopt, as a failure in libpngPixels does, so the two results can be
  // compared directly.
  if (image.isNull()) return std::nullopt;
  return surfacePixels(image.getSurface());
}

struct TakenCase {
  const char* name;
  PngSpec spec;
};

TEST(RgbaPngDecoderTest, TakesPlainRgbaPngsAndDecodesThemAsLibpngDoes) {
  const TakenCase cases[] = {
      {"one pixel", PngSpec().size(1, 1).rowFilter(0)},
      {"no filter", PngSpec().rowFilter(0)},
      {"sub", PngSpec().rowFilter(1)},
      {"up", PngSpec().rowFilter(2)},
      {"average", PngSpec().rowFilter(3)},
      {"paeth", PngSpec().rowFilter(4)},
      {"paeth, one column", PngSpec().size(1, 9).rowFilter(4)},
      {"paeth, one row", PngSpec().size(9, 1).rowFilter(4)},
      {"every filter in turn", PngSpec().size(33, 21)},
      {"rows wider than a vector", PngSpec().size(70, 40)},
      {"data in many chunks", PngSpec().size(40, 30).dataIn(9)},
      // Its pixels are taken on whole huge pages, and its tail past the last on small ones.
      {"larger than a huge page", PngSpec().size(1030, 530).rowFilter(4)},
  };
  for (const TakenCase& c : cases) {
    const Bytes png = makePng(c.spec);
    const std::optional<Bytes> expected = libpngPixels(png);
    ASSERT_TRUE(expected.has_value()) << c.name << ": the fixture is not a PNG libpng reads";
    SurfacePtr decoded = detail::decodeRgbaPng(png.data(), png.size(), kMaxSide);
    ASSERT_NE(decoded, nullptr) << c.name;
    EXPECT_EQ(decoded->w, static_cast<int>(c.spec.width)) << c.name;
    EXPECT_EQ(decoded->h, static_cast<int>(c.spec.height)) << c.name;
    EXPECT_EQ(decoded->format->format, SDL_PIXELFORMAT_RGBA32) << c.name;
    EXPECT_EQ(surfacePixels(decoded.get()), *expected) << c.name;
  }
}

// A byte of the first IDAT's data changed and the chunk's CRC made right
// again, so only the part meant to be wrong is.
Bytes withIdatByteFlipped(Bytes png, size_t fromEndOfData) {
  // Points at the chunk's type; the four bytes before it hold the length and the data starts four
  // bytes after it.
  const size_t idat = std::string(png.begin(), png.end()).find("IDAT");
  const uint32_t length = static_cast<uint32_t>(png[idat - 4] << 24 | png[idat - 3] << 16 | png[idat - 2] << 8 |
                                                png[idat - 1]);
  // Counts from 1, so 1 is the last data byte. With a single IDAT that byte belongs to the zlib
  // checksum, and the compressed rows stay intact.
  png[idat + 4 + length - fromEndOfData] ^= 0x5A;
  const uint32_t crc = libdeflate_crc32(0, png.data() + idat, length + 4);
  for (size_t i = 0; i < 4; ++i) png[idat + 4 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return png;
}

// Assumes 4 bytes per pixel, so it suits only specs with 8-bit RGBA.
Bytes filteredRowsOf(const PngSpec& spec, int filter) {
  return filterRows(randomPixels(spec, 5), spec.width * 4, 4, [filter](size_t) { return filter; });
}

Bytes withFilterByte(uint8_t filter) {
  const PngSpec spec;
  Bytes filtered = filteredRowsOf(spec, 0);
  // Each row takes 7 * 4 + 1 = 29 bytes, so offset 58 is the filter byte of the third row.
  filtered[(spec.width * 4 + 1) * 2] = filter;
  return makePng(spec, filtered);
}

// Shortens the rows before compression, so the zlib stream and its checksum stay valid and only
// the picture is incomplete. Of 145 bytes, cutting 9 leaves the last row 20 of its 29. `bytes`
// must stay below the total, because makePng would replace an empty vector with complete rows.
Bytes withRowsCut(size_t bytes) {
  Bytes filtered = filteredRowsOf(PngSpec(), 2);
  filtered.resize(filtered.size() - bytes);
  return makePng(PngSpec(), filtered);
}

Bytes withBytesAfterTheRows(size_t bytes) {
  Bytes filtered = filteredRowsOf(PngSpec(), 2);
  // The surplus is compressed along with the rows, so it lies inside a valid zlib stream and not
  // after it.
  filtered.resize(filtered.size() + bytes, 0);
  return makePng(PngSpec(), filtered);
}

struct RefusedCase {
  const char* name;
  Bytes png;
  bool libpngReadsIt = false;  // what libpng makes of it: a picture, or nothing
  uint32_t maxSide = kMaxSide;
};

TEST(RgbaPngDecoderTest, RefusesEverythingElseAndLibpngStillDecidesIt) {
  Bytes badCrc = makePng(PngSpec());
  // An empty chunk takes 12 bytes, four each for length, type and CRC, which puts this byte 13
  // from the end.
  badCrc[badCrc.size() - 13] ^= 0x5A;  // the last byte of the IDAT's CRC, just before IEND
  const Bytes whole = makePng(PngSpec());
  const RefusedCase cases[] = {
      {"RGB", makePng(PngSpec().colour(2)), true},
      {"grey with alpha", makePng(PngSpec().colour(4)), true},
      {"16 bits a channel", makePng(PngSpec().depth(16)), true},
      {"a gamma chunk", makePng(PngSpec().before("gAMA")), true},
      {"a private chunk", makePng(PngSpec().before("prVt")), true},
      {"a text chunk", makePng(PngSpec().before("tEXt")), true},
      {"a transparency chunk", makePng(PngSpec().before("tRNS")), true},
      {"a chunk between the data chunks", makePng(PngSpec().dataIn(3).textBetweenData())},
      {"no end chunk", makePng(PngSpec().noEnd()), true},
      {"more data than rows", withBytesAfterTheRows(40), true},
      {"interlaced", makePng(PngSpec().interlaced())},
      {"a CRC that does not match", badCrc},
      {"a checksum that does not match", withIdatByteFlipped(makePng(PngSpec()), 1)},
      {"an unknown row filter", withFilterByte(5)},
      {"rows missing", withRowsCut(9)},
      {"cut in half", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
      {"wider than the largest side", makePng(PngSpec().size(9, 5)), true, 8},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
  };
  // Three checks per case: the quick path declines, libpng alone behaves as the table says, and
  // Image::decode agrees with libpng whether that is a picture or nothing.
  for (const RefusedCase& c : cases) {
    EXPECT_EQ(detail::decodeRgbaPng(c.png.data(), c.png.size(), c.maxSide), nullptr) << c.name;
    const std::optional<Bytes> expected = libpngPixels(c.png);
    EXPECT_EQ(expected.has_value(), c.libpngReadsIt) << c.name << ": the fixture is not what it means to be";
    // Image::decode takes no side limit, so a case with its own limit has no counterpart to
    // compare there.
    if (c.maxSide == kMaxSide) {
      EXPECT_EQ(imagePixels(c.png), expected) << c.name;
    }
  }
}

// Rows all alike, so the stream's matches reach one row back, here 401
// bytes; the header then claims a 256-byte window. zlib, fed row by row as
// libpng feeds it, cannot reach that far at a row's start.
Bytes withWindowSmallerThanItsMatches() {
  const PngSpec spec = PngSpec().size(100, 4).rowFilter(0);
  Bytes filtered;
  for (uint32_t row = 0; row < spec.height; ++row) {
    filtered.push_back(0);
    for (uint32_t i = 0; i < spec.width * 4; ++i) filtered.push_back(static_cast<uint8_t>(i * 7 % 251));
  }
  Bytes stream = zlibCompress(filtered);
  stream[0] = 0x08;
  stream[1] = 0;
  while ((stream[0] * 256 + stream[1]) % 31 != 0) ++stream[1];
  return makePngAround(spec, stream);
}

// Compressed data that every checksum vouches for but zlib refuses: the
// quick path must not draw what its inflater makes of it.
TEST(RgbaPngDecoderTest, RefusesCompressedDataZlibRefuses) {
  std::vector<std::pair<std::string, Bytes>> cases;
  for (const restest::CraftedStream& c : restest::craftedStreams()) {
    // Zero bytes: rows of no filter and transparent pixels, 1x1 or 9x7.
    const PngSpec spec = c.outputSize == 5 ? PngSpec().size(1, 1) : PngSpec().size(9, 7);
    ASSERT_EQ((spec.width * 4 + 1) * spec.height, c.outputSize) << c.name;
    cases.emplace_back(c.name, makePngAround(spec, c.zlib));
  }
  cases.emplace_back("a window smaller than the matches reach", withWindowSmallerThanItsMatches());
  for (const auto& [name, png] : cases) {
    EXPECT_EQ(detail::decodeRgbaPng(png.data(), png.size(), kMaxSide), nullptr) << name;
    EXPECT_EQ(libpngPixels(png), std::nullopt) << name << ": libpng reads the fixture";
    restest::LogTap log;
    EXPECT_TRUE(Image::decode(png.data(), png.size(), "damaged.png").isNull()) << name;
    EXPECT_TRUE(log.contains("TEXTURE: cannot decode damaged.png")) << name;
  }
}

}  // namespace
}  // namespace ge
