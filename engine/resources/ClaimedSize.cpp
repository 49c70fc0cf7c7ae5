#include "resources/ClaimedSize.h"

#include <cstring>

namespace ge::detail {
namespace {

uint32_t bigEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
         static_cast<uint32_t>(at[3]);
}

uint32_t bigEndian16(const uint8_t* at) { return static_cast<uint32_t>(at[0]) << 8 | at[1]; }

unsigned pngChannels(uint8_t colourType) {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;  // grey, palette indices; anything else libpng refuses itself
  }
}

// Start-of-frame markers: every 0xC0-0xCF but the table and extension ones.
bool isFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<ClaimedSize> claimedPngSize(const uint8_t* bytes, size_t size) {
  // Signature, then the first chunk, which must be the 13-byte header.
  if (bytes == nullptr || size < 8 + 8 + 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
  const uint8_t* fields = bytes + 16;
  ClaimedSize claim{bigEndian32(fields), bigEndian32(fields + 4)};
  // Every pass of an interlaced picture together holds at least the
  // pixels' bits, filter bytes aside: a bound that never refuses a sound file.
  const uint64_t bitsPerPixel = uint64_t{fields[8]} * pngChannels(fields[9]);
  const uint64_t pixels = uint64_t{claim.width} * claim.height;
  claim.possible = bitsPerPixel == 0 || pixels <= uint64_t{size} * kDeflateMostBytesPerByte * 8 / bitsPerPixel;
  return claim;
}

std::optional<ClaimedSize> claimedJpegSize(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  // Marker segments up to the frame header; entropy-coded data starts only
  // after it, so every segment before it carries its length.
  for (size_t at = 2; at + 4 <= size;) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const uint32_t length = bigEndian16(bytes + at + 2);
    if (isFrameMarker(marker)) {
      if (length < 8 || at + 2 + 7 > size) return std::nullopt;
      ClaimedSize claim{bigEndian16(bytes + at + 7), bigEndian16(bytes + at + 5)};
      const uint64_t blocks = (uint64_t{claim.width} + 7) / 8 * ((uint64_t{claim.height} + 7) / 8);
      claim.possible = blocks <= uint64_t{size} * 8;
      return claim;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace ge::detail
