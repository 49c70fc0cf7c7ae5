#pragma once
// Eight 32-bit pixels as one value: the compiler maps arithmetic on it onto
// the processor's vector unit where it has one (SSE2, NEON) and onto plain
// words where it has none, with the same results either way. Shared by a
// texture's conversion of its picture and the backends' own drawing (which
// sits above this layer); engine-internal.

#include <SDL.h>

#include <cstdint>

namespace ge::detail {

constexpr int kLanes = 8;
using Pixels = std::uint32_t __attribute__((vector_size(4 * kLanes)));

// RGBA32 is stored R, G, B, A: as a word on a little-endian processor that
// is ABGR8888, which differs from ARGB8888 only by red and blue. In place,
// for one word or eight: a vector of eight words is no function argument
// the ABI of every processor passes alike.
template <class Word>
void swapRedAndBlue(Word& abgr) {
  abgr = (abgr & 0xff00ff00u) | ((abgr >> 16) & 0xffu) | ((abgr & 0xffu) << 16);
}

}  // namespace ge::detail
