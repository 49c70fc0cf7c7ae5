// Pictures come from asset files and archives: no PNG, however damaged, may
// crash the decoder or leak, and whatever it decodes is a whole RGBA32
// picture. Whatever the quick RGBA path takes, libpng must read to the very
// same pixels. Other bytes go to the image library's JPEG reader, which is not
// ours to fuzz (damaged JPEG data leaks 16 bytes inside it).
//
// Random changes to a PNG nearly always break a chunk's CRC or the image
// data's checksum first, and both decoders stop there. The mutator makes
// them right again after each change, so that changes to the compressed
// data reach the inflaters and the two decoders are compared on them.

#include <SDL.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/Log.h"
#include "resources/Image.h"
#include "resources/RgbaPngDecoder.h"

namespace {

// What libpng makes of bytes the quick path took must be the same picture.
void compareWithLibpng(const uint8_t* data, size_t size, const SDL_Surface& quick) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, data, size) == 0) std::abort();
  image.format = PNG_FORMAT_RGBA;
  if (static_cast<int>(image.width) != quick.w || static_cast<int>(image.height) != quick.h) std::abort();
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) std::abort();
  const size_t rowBytes = static_cast<size_t>(quick.w) * 4;
  for (int row = 0; row < quick.h; ++row) {
    const auto* quickRow = static_cast<const uint8_t*>(quick.pixels) + row * quick.pitch;
    if (std::memcmp(quickRow, pixels.data() + row * rowBytes, rowBytes) != 0) std::abort();
  }
}

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Chunk {
  std::string type;
  Bytes data;
};

uint32_t bigEndian(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
         static_cast<uint32_t>(at[3]);
}

void putBigEndian(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The whole chunks after the signature, whatever their CRCs say.
std::vector<Chunk> readChunks(const uint8_t* data, size_t size) {
  std::vector<Chunk> chunks;
  for (size_t at = sizeof kSignature; size - at >= 12;) {
    const uint32_t length = bigEndian(data + at);
    if (length > size - at - 12) break;
    chunks.push_back({std::string(reinterpret_cast<const char*>(data + at + 4), 4),
                      Bytes(data + at + 8, data + at + 8 + length)});
    at += 12 + static_cast<size_t>(length);
  }
  return chunks;
}

void putChunk(Bytes& out, const Chunk& chunk) {
  putBigEndian(out, static_cast<uint32_t>(chunk.data.size()));
  const size_t typed = out.size();
  out.insert(out.end(), chunk.type.begin(), chunk.type.end());
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  putBigEndian(out, libdeflate_crc32(0, out.data() + typed, out.size() - typed));
}

// The zlib header's check bits, and the checksum of whatever the deflate
// data inflates to, placed right after it. libdeflate judges what inflates:
// it takes more than zlib does, and exactly what it takes beyond zlib must
// reach the comparison with libpng. Data it refuses is left as it is.
void repairZlibStream(Bytes& stream) {
  if (stream.size() < 2) return;
  stream[1] = static_cast<uint8_t>(stream[1] & 0xE0);
  while ((stream[0] * 256 + stream[1]) % 31 != 0) ++stream[1];
  static libdeflate_decompressor* const inflater = libdeflate_alloc_decompressor();
  // As large as any picture the fuzzer's inputs can claim and hold.
  static Bytes out(size_t{16} << 20);
  size_t used = 0;
  size_t made = 0;
  if (libdeflate_deflate_decompress_ex(inflater, stream.data() + 2, stream.size() - 2, out.data(), out.size(), &used,
                                       &made) != LIBDEFLATE_SUCCESS) {
    return;
  }
  stream.resize(2 + used);
  putBigEndian(stream, libdeflate_adler32(1, out.data(), made));
}

// The image data as one stream, joined from its IDAT chunks.
Bytes joinImageData(const std::vector<Chunk>& chunks) {
  Bytes stream;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
  }
  return stream;
}

// The chunks again, the stream split over up to three IDATs where the first one was.
Bytes writePng(const std::vector<Chunk>& chunks, const Bytes& stream, std::minstd_rand& random) {
  Bytes out(kSignature, kSignature + sizeof kSignature);
  bool dataWritten = false;
  for (const Chunk& chunk : chunks) {
    if (chunk.type != "IDAT") {
      putChunk(out, chunk);
      continue;
    }
    if (dataWritten) continue;
    dataWritten = true;
    const size_t pieces = 1 + random() % 3;
    const size_t piece = stream.size() / pieces + 1;
    for (size_t at = 0; at < stream.size(); at += piece) {
      putChunk(out, {"IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                   stream.begin() + static_cast<long>(std::min(stream.size(), at + piece)))});
    }
  }
  return out;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Mostly the compressed data, sometimes another chunk's contents, now and
// then the raw bytes; every CRC and the data's checksum made right after.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand random(seed);
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0 || random() % 8 == 0) {
    return LLVMFuzzerMutate(data, size, maxSize);
  }
  std::vector<Chunk> chunks = readChunks(data, size);
  Bytes stream = joinImageData(chunks);
  std::vector<Chunk*> others;
  for (Chunk& chunk : chunks) {
    if (chunk.type != "IDAT") others.push_back(&chunk);
  }
  if (stream.empty() && others.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  const bool inData = !stream.empty() && (others.empty() || random() % 4 != 0);
  Bytes& target = inData ? stream : others[random() % others.size()]->data;
  const size_t before = target.size();
  target.resize(before + 64);
  target.resize(LLVMFuzzerMutate(target.data(), before, target.size()));
  if (inData) repairZlibStream(stream);
  const Bytes out = writePng(chunks, stream, random);
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // SDL makes its per-thread error text on first use: made here, once, it is
  // not taken for a leak of the first input that fails.
  static const bool ready = (ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {}),
                             SDL_SetError("%s", "none yet"), SDL_ClearError(), true);
  (void)ready;
  if (size < 4 || std::memcmp(data, "\x89PNG", 4) != 0) return 0;
  const ge::Image image = ge::Image::decode(data, size, "fuzz.png");
  if (image.isNull()) return 0;
  const SDL_Surface* surface = image.getSurface();
  if (image.getWidth() <= 0 || image.getHeight() <= 0 || surface->format->format != SDL_PIXELFORMAT_RGBA32 ||
      surface->pitch < image.getWidth() * 4) {
    std::abort();
  }
  // Every pixel is there to read.
  const auto* last = static_cast<const uint8_t*>(surface->pixels) + (image.getHeight() - 1) * surface->pitch +
                     (image.getWidth() - 1) * 4;
  volatile uint8_t alpha = last[3];
  (void)alpha;
  if (ge::SurfacePtr quick = ge::detail::decodeRgbaPng(data, size, 16384)) compareWithLibpng(data, size, *quick);
  return 0;
}
