#pragma once
// libdeflate inflates faster than zlib by trusting some things zlib checks: a
// code-length repeat may run past the lengths, a match may use a distance
// code the block never defined, the reserved length and distance symbols
// decode as their neighbours. A picture libdeflate inflates must still be
// one libpng (through zlib) would have read, so the stream is walked first,
// symbol by symbol, with zlib's rules and no output.

#include <cstddef>
#include <cstdint>

namespace ge::detail {

// True when `data` is exactly one zlib stream with a 32 KiB window that zlib
// inflates to exactly `expectedSize` bytes, its four checksum bytes last.
// The checksum's value is left to the inflater. Anything else, a smaller
// window included (zlib's acceptance then depends on how its caller splits
// the output), is false.
bool zlibStreamInflatesAsZlibDoes(const uint8_t* data, size_t size, uint64_t expectedSize);

}  // namespace ge::detail
