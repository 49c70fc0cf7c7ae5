// The loops on 128-bit vectors, four pixels a register: a picture pixel's
// bytes spread to 16-bit lanes, so a register holds two pixels' channels in
// the order B, G, R, A. Every x86-64 processor has SSE2, and a browser
// build's WebAssembly vectors take the same instructions.

#include "render/detail/PixelRows.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstring>

// Inlined even in unoptimised builds, which otherwise call a function for
// every instruction's worth of work.
#define GE_SSE2_INLINE inline __attribute__((always_inline))
#define GE_SSE2_LAMBDA __attribute__((always_inline))

namespace ge::detail {
namespace {

constexpr int kWide = 4;  // pixels a register

GE_SSE2_INLINE __m128i load(const Uint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
GE_SSE2_INLINE void store(Uint32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Each pixel's alpha in all four of its lanes.
GE_SSE2_INLINE __m128i alphas(__m128i channels) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(channels, 0xff), 0xff);
}
// 255 in each pixel's alpha lane: OR-ing it in sets a channel <= 255 to 255.
GE_SSE2_INLINE __m128i alphaLanes() { return _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0); }
// t / 255 rounded down, exact for t <= 255 x 255 (which fits a lane).
GE_SSE2_INLINE __m128i div255(__m128i t) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}
GE_SSE2_INLINE __m128i low(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
GE_SSE2_INLINE __m128i high(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// SDL's 256ths on two pixels' channels; the picture's alpha counts as 255
// in its own channel.
GE_SSE2_INLINE __m128i plainHalf(__m128i p, __m128i d) {
  const __m128i a = alphas(p);
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i picture = _mm_srli_epi16(_mm_mullo_epi16(_mm_or_si128(p, alphaLanes()), a), 8);
  return _mm_add_epi16(picture, _mm_srli_epi16(_mm_mullo_epi16(d, rest), 8));
}

GE_SSE2_INLINE __m128i select(__m128i mask, __m128i ifSet, __m128i otherwise) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

GE_SSE2_INLINE __m128i plain(__m128i p, __m128i d) {
  const __m128i mixed = _mm_packus_epi16(plainHalf(low(p), low(d)), plainHalf(high(p), high(d)));
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i alpha = _mm_and_si128(p, alphaBits);
  const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBits), clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
  return select(clear, d, select(opaque, p, mixed));
}

GE_SSE2_INLINE __m128i tintedHalf(__m128i p, __m128i d, __m128i tint) {
  const __m128i tinted = div255(_mm_mullo_epi16(p, tint));  // its alpha lane: the faded alpha
  const __m128i a = alphas(tinted);
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // div255(255 x a) is a: the alpha lane comes out as a + what is below weighed by the rest.
  return _mm_add_epi16(div255(_mm_mullo_epi16(_mm_or_si128(tinted, alphaLanes()), a)),
                       div255(_mm_mullo_epi16(d, rest)));
}

GE_SSE2_INLINE __m128i tinted(__m128i p, __m128i d, __m128i tint) {
  return _mm_packus_epi16(tintedHalf(low(p), low(d), tint), tintedHalf(high(p), high(d), tint));
}

// The last pixels of a row, fewer than a register: through a padded copy.
template <class Blend>
GE_SSE2_INLINE void tail(const Uint32* picture, Uint32* below, int count, Blend blend) {
  if (count == 0) return;
  Uint32 p[kWide] = {}, d[kWide] = {};
  std::memcpy(p, picture, count * sizeof(Uint32));
  std::memcpy(d, below, count * sizeof(Uint32));
  store(d, blend(load(p), load(d)));
  std::memcpy(below, d, count * sizeof(Uint32));
}

void plainRow(const Uint32* picture, Uint32* below, int count) noexcept {
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int i = 0;
  for (; i + 2 * kWide <= count; i += 2 * kWide) {
    const __m128i p0 = load(picture + i), p1 = load(picture + i + kWide);
    // Most of an upright sprite is wholly opaque or wholly clear: copied or skipped.
    const __m128i all = _mm_and_si128(_mm_and_si128(p0, p1), alphaBits);
    const __m128i any = _mm_and_si128(_mm_or_si128(p0, p1), alphaBits);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, alphaBits)) == 0xffff) {
      store(below + i, p0), store(below + i + kWide, p1);
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) != 0xffff) {
      store(below + i, plain(p0, load(below + i)));
      store(below + i + kWide, plain(p1, load(below + i + kWide)));
    }
  }
  for (; i + kWide <= count; i += kWide) store(below + i, plain(load(picture + i), load(below + i)));
  tail(picture + i, below + i, count - i, plain);
}

void tintedRow(const Uint32* picture, Uint32* below, int count, SDL_Color c) noexcept {
  const __m128i tint = _mm_set_epi16(c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b);
  auto blend = [tint](__m128i p, __m128i d) GE_SSE2_LAMBDA { return tinted(p, d, tint); };
  int i = 0;
  for (; i + kWide <= count; i += kWide) store(below + i, blend(load(picture + i), load(below + i)));
  tail(picture + i, below + i, count - i, blend);
}

void fillRow(Uint32* pixels, int count, SDL_Color c) noexcept {
  auto mul = [](unsigned x, unsigned y) { return static_cast<int>(x * y / 255); };
  const __m128i added = _mm_set1_epi32(static_cast<int>(Uint32{c.a} << 24 | mul(c.r, c.a) << 16 |
                                                       mul(c.g, c.a) << 8 | mul(c.b, c.a)));
  const __m128i rest = _mm_set1_epi16(static_cast<short>(255 - c.a));
  auto blend = [&](__m128i, __m128i d) GE_SSE2_LAMBDA {
    const __m128i kept =
        _mm_packus_epi16(div255(_mm_mullo_epi16(low(d), rest)), div255(_mm_mullo_epi16(high(d), rest)));
    return _mm_add_epi8(kept, added);  // no channel carries: kept + added <= 255
  };
  int i = 0;
  for (; i + kWide <= count; i += kWide) store(pixels + i, blend(added, load(pixels + i)));
  tail(pixels + i, pixels + i, count - i, blend);
}

}  // namespace

const RowKernels* sse2RowKernels() {
  static const RowKernels kernels{"sse2", plainRow, tintedRow, fillRow, portableRowKernels().gather,
                                  portableRowKernels().planColumns, portableRowKernels().pick};
  return &kernels;
}

}  // namespace ge::detail

#else

namespace ge::detail {
const RowKernels* sse2RowKernels() { return nullptr; }
}  // namespace ge::detail

#endif
