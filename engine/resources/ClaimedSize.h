#pragma once
// A picture's header says how large it is long before its data can prove
// it, and the decoders allocate (and clear) the whole picture on the
// header's word. The data's own format bounds how far a byte can expand, so
// a header claiming more than the file could ever hold is damage, found
// before anything is allocated.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ge::detail {

struct ClaimedSize {
  uint32_t width = 0;
  uint32_t height = 0;
  // False when no data of the file's size can decode to that many pixels.
  bool possible = true;
};

// Deflate's densest code: a 258-byte match in two bits.
constexpr uint64_t kDeflateMostBytesPerByte = 258 * 4;

// What a PNG's header claims: its pixels' bits must inflate from at most
// the whole file. Nothing when there is no header to read (the decoder
// then says what is wrong).
std::optional<ClaimedSize> claimedPngSize(const uint8_t* bytes, size_t size);

// What a JPEG's frame header claims: a Huffman-coded JPEG spends at least
// one bit on each 8x8 block of its first component.
std::optional<ClaimedSize> claimedJpegSize(const uint8_t* bytes, size_t size);

}  // namespace ge::detail
