#include "resources/RgbaPngDecoder.h"

#include <SDL.h>
#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "resources/PictureMemory.h"
#include "resources/ZlibStreamCheck.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ge::detail {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPixelBytes = 4;
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;

constexpr uint32_t chunkType(const char (&name)[5]) {
  return static_cast<uint32_t>(name[0]) << 24 | static_cast<uint32_t>(name[1]) << 16 |
         static_cast<uint32_t>(name[2]) << 8 | static_cast<uint32_t>(name[3]);
}

uint32_t readBigEndian(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
         static_cast<uint32_t>(at[3]);
}

struct Chunk {
  uint32_t type = 0;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

// The chunks after the signature, each whole and matching its CRC.
class ChunkReader {
 public:
  ChunkReader(const uint8_t* bytes, size_t size) : _at(bytes + sizeof kSignature), _end(bytes + size) {}

  bool next(Chunk& chunk) {
    if (_end - _at < 12) return false;
    const uint32_t length = readBigEndian(_at);
    if (length > kLargestChunk || static_cast<size_t>(_end - _at) - 12 < length) return false;
    if (libdeflate_crc32(0, _at + 4, length + 4) != readBigEndian(_at + 8 + length)) return false;
    chunk = Chunk{readBigEndian(_at + 4), _at + 8, length};
    _at += 12 + static_cast<size_t>(length);
    return true;
  }

 private:
  const uint8_t* _at;
  const uint8_t* _end;
};

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
};

// 8-bit RGBA, deflate, adaptive filters, not interlaced: the only header taken.
bool readHeader(const Chunk& chunk, uint32_t maxSide, Header& header) {
  if (chunk.type != chunkType("IHDR") || chunk.length != 13) return false;
  const uint8_t* fields = chunk.data;
  header.width = readBigEndian(fields);
  header.height = readBigEndian(fields + 4);
  const bool sized = header.width > 0 && header.height > 0 && header.width <= maxSide && header.height <= maxSide;
  return sized && fields[8] == 8 && fields[9] == 6 && fields[10] == 0 && fields[11] == 0 && fields[12] == 0;
}

// The image data, joined from its IDAT chunks; false when any other chunk
// comes before IEND or IEND is missing.
bool readImageData(ChunkReader& chunks, std::vector<uint8_t>& data) {
  Chunk chunk;
  while (chunks.next(chunk)) {
    if (chunk.type == chunkType("IEND")) return chunk.length == 0 && !data.empty();
    if (chunk.type != chunkType("IDAT")) return false;
    data.insert(data.end(), chunk.data, chunk.data + chunk.length);
  }
  return false;
}

// Exactly `size` bytes must come out of the stream, and the stream must be
// the whole of `data`, its checksum included.
bool inflateExactly(const std::vector<uint8_t>& data, uint8_t* out, size_t size) {
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!inflater) return false;
  size_t used = 0;
  size_t made = 0;
  const libdeflate_result result =
      libdeflate_zlib_decompress_ex(inflater.get(), data.data(), data.size(), out, size, &used, &made);
  return result == LIBDEFLATE_SUCCESS && used == data.size() && made == size;
}

// The rows are undone where they were inflated: row r's filtered bytes start
// at r * (rowBytes + 1) + 1 and its pixels go to r * rowBytes, never after
// them, so each step reads its source byte before anything overwrites it.
// `up` is the row above, already undone, or null for the first row.

void undoSub(uint8_t* out, const uint8_t* in, size_t rowBytes) {
  for (size_t i = 0; i < kPixelBytes; ++i) out[i] = in[i];
  for (size_t i = kPixelBytes; i < rowBytes; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - kPixelBytes]);
}

void undoUp(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<uint8_t>(in[i] + up[i]);
}

void undoAverage(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; ++i) {
    const unsigned left = i >= kPixelBytes ? out[i - kPixelBytes] : 0;
    const unsigned above = up != nullptr ? up[i] : 0;
    out[i] = static_cast<uint8_t>(in[i] + ((left + above) >> 1));
  }
}

#ifdef __SSE2__
// One pixel's four channels at a time, in 16-bit lanes. Only the steps from
// the left neighbour on depend on the pixel before, so what comes from the
// row above is worked out first: the distance to the upper neighbour is
// |above - upperLeft|, and the other two are |left - upperLeft| and
// |left - (2 upperLeft - above)|. Ties go to the left, then the upper, then
// the upper-left neighbour.
void undoPaeth(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t rowBytes) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left = zero;
  __m128i upperLeft = zero;
  for (size_t i = 0; i < rowBytes; i += kPixelBytes) {
    int32_t aboveBits = 0;
    int32_t inBits = 0;
    std::memcpy(&aboveBits, up + i, sizeof aboveBits);
    std::memcpy(&inBits, in + i, sizeof inBits);
    const __m128i above = _mm_unpacklo_epi8(_mm_cvtsi32_si128(aboveBits), zero);
    const __m128i filtered = _mm_unpacklo_epi8(_mm_cvtsi32_si128(inBits), zero);
    const __m128i rise = _mm_sub_epi16(above, upperLeft);
    const __m128i toLeft = _mm_max_epi16(rise, _mm_sub_epi16(zero, rise));
    const __m128i mirrored = _mm_sub_epi16(upperLeft, rise);
    const __m128i toAbove = _mm_max_epi16(_mm_sub_epi16(left, upperLeft), _mm_sub_epi16(upperLeft, left));
    const __m128i toCorner = _mm_max_epi16(_mm_sub_epi16(left, mirrored), _mm_sub_epi16(mirrored, left));
    const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(toLeft, toAbove), _mm_cmpgt_epi16(toLeft, toCorner));
    const __m128i corner = _mm_cmpgt_epi16(toAbove, toCorner);
    const __m128i aboveOrCorner = _mm_or_si128(_mm_and_si128(corner, upperLeft), _mm_andnot_si128(corner, above));
    const __m128i predictor = _mm_or_si128(_mm_and_si128(notLeft, aboveOrCorner), _mm_andnot_si128(notLeft, left));
    // Byte-wise: each lane's low byte wraps as the format wants, its high byte stays 0.
    left = _mm_add_epi8(filtered, predictor);
    const int32_t pixel = _mm_cvtsi128_si32(_mm_packus_epi16(left, left));
    std::memcpy(out + i, &pixel, sizeof pixel);
    upperLeft = above;
  }
}
#else
void undoPaeth(uint8_t* out, const uint8_t* in, const uint8_t* up, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; ++i) {
    const int left = i >= kPixelBytes ? out[i - kPixelBytes] : 0;
    const int above = up[i];
    const int upperLeft = i >= kPixelBytes ? up[i - kPixelBytes] : 0;
    const int distLeft = std::abs(above - upperLeft);
    const int distAbove = std::abs(left - upperLeft);
    const int distCorner = std::abs(left + above - 2 * upperLeft);
    const int predictor =
        distLeft <= distAbove && distLeft <= distCorner ? left : (distAbove <= distCorner ? above : upperLeft);
    out[i] = static_cast<uint8_t>(in[i] + predictor);
  }
}
#endif

bool undoFilters(uint8_t* pixels, const Header& header) {
  const size_t rowBytes = header.width * kPixelBytes;
  for (size_t row = 0; row < header.height; ++row) {
    const uint8_t* filtered = pixels + row * (rowBytes + 1);
    const uint8_t filter = filtered[0];
    uint8_t* out = pixels + row * rowBytes;
    const uint8_t* up = row > 0 ? out - rowBytes : nullptr;
    // With nothing above, Up is no filter and Paeth's nearest is always the left neighbour.
    switch (filter) {
      case 0: std::memmove(out, filtered + 1, rowBytes); break;
      case 1: undoSub(out, filtered + 1, rowBytes); break;
      case 2:
        if (up != nullptr) {
          undoUp(out, filtered + 1, up, rowBytes);
        } else {
          std::memmove(out, filtered + 1, rowBytes);
        }
        break;
      case 3: undoAverage(out, filtered + 1, up, rowBytes); break;
      case 4:
        if (up != nullptr) {
          undoPaeth(out, filtered + 1, up, rowBytes);
        } else {
          undoSub(out, filtered + 1, rowBytes);
        }
        break;
      default: return false;
    }
  }
  return true;
}

// The pixels become the surface's own: SDL frees them with the surface, as
// it frees pixels it allocated itself.
SurfacePtr adoptPixels(uint8_t* pixels, const Header& header) {
  const int width = static_cast<int>(header.width);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, static_cast<int>(header.height), 32,
                                                            width * static_cast<int>(kPixelBytes),
                                                            SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    SDL_free(pixels);
    return nullptr;
  }
  surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
  return SurfacePtr(surface);
}

}  // namespace

SurfacePtr decodeRgbaPng(const uint8_t* bytes, size_t size, uint32_t maxSide) {
  if (bytes == nullptr || size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
    return nullptr;
  }
  ChunkReader chunks(bytes, size);
  Chunk first;
  Header header;
  if (!chunks.next(first) || !readHeader(first, maxSide, header)) return nullptr;
  std::vector<uint8_t> data;
  if (!readImageData(chunks, data)) return nullptr;
  // Every filtered row is one byte longer than its pixels: the buffer holds
  // the inflated rows, and the pixels end up at its start.
  const uint64_t filteredSize = (uint64_t{header.width} * kPixelBytes + 1) * header.height;
  if (filteredSize > std::numeric_limits<size_t>::max() / 2) return nullptr;
  // Walked before anything is allocated: a damaged stream costs no picture's memory.
  if (!zlibStreamInflatesAsZlibDoes(data.data(), data.size(), filteredSize)) return nullptr;
  auto* pixels = static_cast<uint8_t*>(allocatePictureMemory(static_cast<size_t>(filteredSize)));
  if (pixels == nullptr) return nullptr;
  if (!inflateExactly(data, pixels, static_cast<size_t>(filteredSize)) || !undoFilters(pixels, header)) {
    SDL_free(pixels);
    return nullptr;
  }
  return adoptPixels(pixels, header);
}

}  // namespace ge::detail
