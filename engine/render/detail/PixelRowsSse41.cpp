// The loops on 128-bit vectors with SSSE3's byte shuffle and SSE4.1's
// widening, blending and 32-bit products: the sums of the SSE2 loops, lane
// for lane, in fewer instructions. A pixel's bytes widen to 16-bit lanes in
// one step and its alpha spreads over them in one shuffle; an upright row
// that is not shrunk reads four texels with one load and shuffles them into
// place instead of reading them one by one. On x86-64 they are chosen at
// run time (processors without AVX2 that have SSE4.1); a browser build's
// WebAssembly vectors take every one of these instructions
// (`-mssse3 -msse4.1`), so the page runs them.

#include "render/detail/PixelRows.h"

#if (defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))) || \
    (defined(__wasm__) && defined(__SSE4_1__))

#include <smmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#if defined(__wasm__)
#include <wasm_simd128.h>
#endif

#if defined(__x86_64__)
#define GE_SSE41_TARGET __attribute__((target("ssse3,sse4.1")))
#else
#define GE_SSE41_TARGET
#endif
// Inlined even in unoptimised builds, which otherwise call a function for
// every instruction's worth of work.
#define GE_SSE41 GE_SSE41_TARGET
#define GE_SSE41_INLINE inline GE_SSE41_TARGET __attribute__((always_inline))
#define GE_SSE41_LAMBDA GE_SSE41_TARGET __attribute__((always_inline))

namespace ge::detail {
namespace {

constexpr int kWide = 4;  // pixels a register

GE_SSE41_INLINE __m128i load(const Uint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
GE_SSE41_INLINE void store(Uint32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Where WebAssembly has an instruction of its own for what an intrinsic's
// x86 form needs extra work to match (a byte shuffle's out-of-range
// indices, a blend's mask taken from each byte's top bit, a test's lanes
// taken out one by one), the page uses it.
#if defined(__wasm__)
GE_SSE41_INLINE __m128i bytesAt(__m128i v, __m128i index) { return wasm_i8x16_swizzle(v, index); }
GE_SSE41_INLINE __m128i choose(__m128i mask, __m128i ifSet, __m128i otherwise) {
  return wasm_v128_bitselect(ifSet, otherwise, mask);
}
GE_SSE41_INLINE bool noneOf(__m128i v, __m128i bits) { return !wasm_v128_any_true(wasm_v128_and(v, bits)); }
GE_SSE41_INLINE bool allOf(__m128i v, __m128i bits) { return !wasm_v128_any_true(wasm_v128_andnot(bits, v)); }
#else
GE_SSE41_INLINE __m128i bytesAt(__m128i v, __m128i index) { return _mm_shuffle_epi8(v, index); }
// `mask`: each 32-bit lane all set or all clear.
GE_SSE41_INLINE __m128i choose(__m128i mask, __m128i ifSet, __m128i otherwise) {
  return _mm_blendv_epi8(otherwise, ifSet, mask);
}
GE_SSE41_INLINE bool noneOf(__m128i v, __m128i bits) { return _mm_testz_si128(v, bits); }
GE_SSE41_INLINE bool allOf(__m128i v, __m128i bits) { return _mm_testc_si128(v, bits); }
#endif

// The first two pixels' channels, and the last two's, in 16-bit lanes.
GE_SSE41_INLINE __m128i low(__m128i v) { return _mm_cvtepu8_epi16(v); }
#if defined(__wasm__)
GE_SSE41_INLINE __m128i high(__m128i v) { return wasm_u16x8_extend_high_u8x16(v); }
#else
GE_SSE41_INLINE __m128i high(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
#endif
// Each pixel's alpha in all four of its lanes, by a shuffle of one
// register (WebAssembly's shuffle of two costs more).
GE_SSE41_INLINE __m128i alphas(__m128i channels) {
#if defined(__wasm__)
  return wasm_i8x16_shuffle(channels, channels, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
#else
  return _mm_shuffle_epi8(channels, _mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15));
#endif
}
// 255 in each pixel's alpha lane: OR-ing it in sets a channel <= 255 to 255.
GE_SSE41_INLINE __m128i alphaLanes() { return _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0); }
// t / 255 rounded down, exact for t <= 255 x 255 (which fits a lane):
// (t + (t >> 8) + 1) >> 8, the rounding average taking the first step
// without a lane's overflow.
GE_SSE41_INLINE __m128i div255(__m128i t) { return _mm_srli_epi16(_mm_avg_epu16(t, _mm_srli_epi16(t, 8)), 7); }

#if defined(__wasm__)
// The page's form: SDL copies an opaque pixel and leaves what is below a
// clear one, which the weighing in 256ths gives exactly when the weight of
// the one is 256 instead of 255: an opaque picture's weight, or a clear
// one's rest. That takes four instructions a half where choosing lanes
// afterwards takes WebAssembly's lane choice twice and an unsigned compare
// (the compiler's form of testing an alpha for 255), several x86
// instructions each.
GE_SSE41_INLINE __m128i plainHalfExact(__m128i p, __m128i a, __m128i d) {
  const __m128i full = _mm_set1_epi16(255);
  const __m128i rest = _mm_sub_epi16(full, a);
  const __m128i weight = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, full));
  const __m128i restWeight = _mm_sub_epi16(rest, _mm_cmpeq_epi16(rest, full));
  const __m128i picture = _mm_srli_epi16(_mm_mullo_epi16(_mm_or_si128(p, alphaLanes()), weight), 8);
  return _mm_add_epi16(picture, _mm_srli_epi16(_mm_mullo_epi16(d, restWeight), 8));
}

GE_SSE41_INLINE __m128i plain(__m128i p, __m128i d) {
  const __m128i pLow = low(p), pHigh = high(p);
  return _mm_packus_epi16(plainHalfExact(pLow, alphas(pLow), low(d)), plainHalfExact(pHigh, alphas(pHigh), high(d)));
}
#else
// SDL's 256ths on two pixels' channels, `a` their alphas; the picture's
// alpha counts as 255 in its own channel.
GE_SSE41_INLINE __m128i plainHalf(__m128i p, __m128i a, __m128i d) {
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
  const __m128i picture = _mm_srli_epi16(_mm_mullo_epi16(_mm_or_si128(p, alphaLanes()), a), 8);
  return _mm_add_epi16(picture, _mm_srli_epi16(_mm_mullo_epi16(d, rest), 8));
}

GE_SSE41_INLINE __m128i plain(__m128i p, __m128i d) {
  const __m128i pLow = low(p), pHigh = high(p);
  const __m128i mixed = _mm_packus_epi16(plainHalf(pLow, alphas(pLow), low(d)), plainHalf(pHigh, alphas(pHigh), high(d)));
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i alpha = _mm_and_si128(p, alphaBits);
  const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBits), clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
  return choose(clear, d, choose(opaque, p, mixed));
}
#endif

// `tinted`: two picture pixels' channels once tinted and faded, its alpha
// lane the faded alpha.
GE_SSE41_INLINE __m128i overHalf(__m128i tinted, __m128i d) {
  const __m128i a = alphas(tinted);
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // div255(255 x a) is a: the alpha lane comes out as a + what is below weighed by the rest.
  return _mm_add_epi16(div255(_mm_mullo_epi16(_mm_or_si128(tinted, alphaLanes()), a)),
                       div255(_mm_mullo_epi16(d, rest)));
}

GE_SSE41_INLINE __m128i tintedHalf(__m128i p, __m128i d, __m128i tint) {
  return overHalf(div255(_mm_mullo_epi16(p, tint)), d);
}

GE_SSE41_INLINE __m128i tinted(__m128i p, __m128i d, __m128i tint) {
  return _mm_packus_epi16(tintedHalf(low(p), low(d), tint), tintedHalf(high(p), high(d), tint));
}

// `blend(picture, below)` over a row, a register at a time. The last
// pixels that fill no register are the last register's worth, blended from
// what was there before the row was (a pixel's blend depends on its own two
// pixels only) and stored last; a row shorter than a register goes through
// a padded copy.
template <class Blend>
GE_SSE41_INLINE void overRow(const Uint32* picture, Uint32* below, int count, Blend blend) {
  if (count < kWide) {
    Uint32 p[kWide] = {}, d[kWide] = {};
    for (int i = 0; i < count; ++i) p[i] = picture[i], d[i] = below[i];
    store(d, blend(load(p), load(d)));
    for (int i = 0; i < count; ++i) below[i] = d[i];
    return;
  }
  const int lastAt = count - kWide;
  const __m128i last = blend(load(picture + lastAt), load(below + lastAt));
  for (int i = 0; i < lastAt; i += kWide) store(below + i, blend(load(picture + i), load(below + i)));
  store(below + lastAt, last);
}

// Most of an upright sprite is wholly opaque or wholly clear: copied, or
// left without reading what is below; `over` blends the rest.
template <class Over>
GE_SSE41_INLINE void skippingRow(const Uint32* picture, Uint32* below, int count, Over over) {
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
  auto block = [alphaBits, over](__m128i p, __m128i d) GE_SSE41_LAMBDA {
    const __m128i alpha = _mm_and_si128(p, alphaBits);
    if (allOf(alpha, alphaBits)) return p;
    if (noneOf(alpha, alphaBits)) return d;
    return over(p, d);
  };
  if (count < kWide) return overRow(picture, below, count, block);
  auto pair = [&](int i, __m128i p0, __m128i p1) GE_SSE41_LAMBDA {
    const __m128i all = _mm_and_si128(p0, p1), any = _mm_or_si128(p0, p1);
    if (allOf(all, alphaBits)) {
      store(below + i, p0), store(below + i + kWide, p1);
    } else if (!noneOf(any, alphaBits)) {
      store(below + i, over(p0, load(below + i)));
      store(below + i + kWide, over(p1, load(below + i + kWide)));
    }
  };
  int i = 0;
#if defined(__wasm__)
  // A test and its branch cost the page more than they cost x86: a
  // sprite's runs of clear or opaque pixels are tested 32 at a time, then
  // sixteen.
  auto sixteen = [&](int at, const __m128i* p) GE_SSE41_LAMBDA {
    const __m128i all = _mm_and_si128(_mm_and_si128(p[0], p[1]), _mm_and_si128(p[2], p[3]));
    const __m128i any = _mm_or_si128(_mm_or_si128(p[0], p[1]), _mm_or_si128(p[2], p[3]));
    if (allOf(all, alphaBits)) {
      for (int k = 0; k < 4; ++k) store(below + at + k * kWide, p[k]);
    } else if (!noneOf(any, alphaBits)) {
      pair(at, p[0], p[1]);
      pair(at + 2 * kWide, p[2], p[3]);
    }
  };
  for (; i + 8 * kWide <= count; i += 8 * kWide) {
    __m128i p[8];
    for (int k = 0; k < 8; ++k) p[k] = load(picture + i + k * kWide);
    const __m128i all = _mm_and_si128(_mm_and_si128(_mm_and_si128(p[0], p[1]), _mm_and_si128(p[2], p[3])),
                                      _mm_and_si128(_mm_and_si128(p[4], p[5]), _mm_and_si128(p[6], p[7])));
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(p[0], p[1]), _mm_or_si128(p[2], p[3])),
                                     _mm_or_si128(_mm_or_si128(p[4], p[5]), _mm_or_si128(p[6], p[7])));
    if (allOf(all, alphaBits)) {
      for (int k = 0; k < 8; ++k) store(below + i + k * kWide, p[k]);
    } else if (!noneOf(any, alphaBits)) {
      sixteen(i, p);
      sixteen(i + 4 * kWide, p + 4);
    }
  }
  for (; i + 4 * kWide <= count; i += 4 * kWide) {
    const __m128i p[4] = {load(picture + i), load(picture + i + kWide), load(picture + i + 2 * kWide),
                          load(picture + i + 3 * kWide)};
    sixteen(i, p);
  }
#endif
  for (; i + 2 * kWide <= count; i += 2 * kWide) pair(i, load(picture + i), load(picture + i + kWide));
  if (i < count) overRow(picture + i, below + i, count - i, block);
}

GE_SSE41 void plainRow(const Uint32* picture, Uint32* below, int count) noexcept {
  skippingRow(picture, below, count, [](__m128i p, __m128i d) GE_SSE41_LAMBDA { return plain(p, d); });
}

GE_SSE41 void tintedRow(const Uint32* picture, Uint32* below, int count, SDL_Color c) noexcept {
  // Most such rows are of copies neither tinted nor faded, only stretched
  // (SDL blends those with the same sums): the tint's products would leave
  // every channel as it is. An opaque texel then comes out as it is and a
  // clear one leaves what is below: blocks of either are copied or skipped
  // as the plain blend's are.
  if ((c.r & c.g & c.b & c.a) == 255) {
    return skippingRow(picture, below, count, [](__m128i p, __m128i d) GE_SSE41_LAMBDA {
      return _mm_packus_epi16(overHalf(low(p), low(d)), overHalf(high(p), high(d)));
    });
  }
  const __m128i tint = _mm_set_epi16(c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b);
  overRow(picture, below, count, [tint](__m128i p, __m128i d) GE_SSE41_LAMBDA { return tinted(p, d, tint); });
}

GE_SSE41 void fillRow(Uint32* pixels, int count, SDL_Color c) noexcept {
  auto mul = [](unsigned x, unsigned y) { return x * y / 255; };
  const __m128i added = _mm_set1_epi32(static_cast<int>(Uint32{c.a} << 24 | mul(c.r, c.a) << 16 |
                                                       mul(c.g, c.a) << 8 | mul(c.b, c.a)));
  const __m128i rest = _mm_set1_epi16(static_cast<short>(255 - c.a));
  overRow(pixels, pixels, count, [added, rest](__m128i, __m128i d) GE_SSE41_LAMBDA {
    const __m128i kept =
        _mm_packus_epi16(div255(_mm_mullo_epi16(low(d), rest)), div255(_mm_mullo_epi16(high(d), rest)));
    return _mm_add_epi8(kept, added);  // no channel carries: kept + added <= 255
  });
}

GE_SSE41_INLINE __m128i lanes(std::int64_t start, std::int64_t step) {
  const auto s = static_cast<std::uint32_t>(start), d = static_cast<std::uint32_t>(step);
  return _mm_add_epi32(_mm_set1_epi32(static_cast<int>(s)),
                       _mm_mullo_epi32(_mm_set1_epi32(static_cast<int>(d)), _mm_setr_epi32(0, 1, 2, 3)));
}

// Four texels by 32-bit index from `base`, read one by one.
GE_SSE41_INLINE __m128i readAt(const Uint32* base, __m128i index) {
  const __m128i first = _mm_cvtsi32_si128(static_cast<int>(base[_mm_cvtsi128_si32(index)]));
  const __m128i two = _mm_insert_epi32(first, static_cast<int>(base[_mm_extract_epi32(index, 1)]), 1);
  const __m128i three = _mm_insert_epi32(two, static_cast<int>(base[_mm_extract_epi32(index, 2)]), 2);
  return _mm_insert_epi32(three, static_cast<int>(base[_mm_extract_epi32(index, 3)]), 3);
}

// Coordinates in 32-bit lanes: each lies in [0, 2^31), so sums that wrap
// modulo 2^32 on the way still land on it.
GE_SSE41 void gatherRow(const std::uint8_t* texels, int pitch, int rowTexels, std::int64_t u0, std::int64_t du,
                        std::int64_t v0, std::int64_t dv, int count, Uint32* out) noexcept {
  if (count < kWide) return portableRowKernels().gather(texels, pitch, rowTexels, u0, du, v0, dv, count, out);
  const auto* base = reinterpret_cast<const Uint32*>(texels);
  const __m128i rowWords = _mm_set1_epi32(pitch / 4);
  const bool sideBySide = dv == 0 && du >= 0 && du <= (1 << 16);
  const auto* row = reinterpret_cast<const Uint32*>(texels + (v0 >> 16) * pitch);
  const __m128i uStep = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(du) * kWide));
  const __m128i vStep = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(dv) * kWide));
  // A texel's column from the first one's, to the indices of its four bytes.
  const __m128i byteOfTexel = _mm_set1_epi32(0x04040404), byteInTexel = _mm_set1_epi32(0x03020100);
  __m128i u = lanes(u0, du), v = lanes(v0, dv);
  // The last register's worth overlaps the one before: the same texels again.
  for (int k = 0;;) {
    const __m128i column = _mm_srli_epi32(u, 16);
    const int first = _mm_cvtsi128_si32(column);
    if (sideBySide && first + kWide <= rowTexels) {
      const __m128i near = _mm_sub_epi32(column, _mm_set1_epi32(first));
      const __m128i bytes = _mm_add_epi32(_mm_mullo_epi32(near, byteOfTexel), byteInTexel);
      store(out + k, bytesAt(load(row + first), bytes));
    } else {
      store(out + k, readAt(base, _mm_add_epi32(_mm_mullo_epi32(_mm_srli_epi32(v, 16), rowWords), column)));
    }
    if (k == count - kWide) return;
    k += kWide;
    if (k + kWide <= count) {
      u = _mm_add_epi32(u, uStep), v = _mm_add_epi32(v, vStep);
    } else {
      k = count - kWide;
      u = lanes(u0 + du * k, du), v = lanes(v0 + dv * k, dv);
    }
  }
}

// How a block of four pixels reads its texels: those within four texels
// of the block's first by one load shuffled into place, within eight by
// two, the rest one by one.
enum Read : std::int32_t { kOneLoad, kTwoLoads, kEach };

// Each pixel's column, and how each block of four reads them, in
// runs: the blocks start every four pixels, the last one four before the
// row's end.
GE_SSE41 void planColumns(std::int64_t u0, std::int64_t du, int count, int rowTexels, ColumnPlan& plan) {
  plan.count = count;
  plan.words.resize(static_cast<size_t>(count));
  std::int64_t u = u0;
  for (std::int32_t& column : plan.words) column = static_cast<std::int32_t>(u >> 16), u += du;
  plan.firsts.clear();
  plan.runs.clear();
  if (count < kWide) return;
  const std::int32_t* columns = plan.words.data();
  auto readOf = [&](int k) {
    const int first = columns[k], span = columns[k + kWide - 1] - first;
    if (span < kWide && first + kWide <= rowTexels) return kOneLoad;
    if (span < 2 * kWide && first + 2 * kWide <= rowTexels) return kTwoLoads;
    return kEach;
  };
  const int blocks = (count + kWide - 1) / kWide;
  for (int b = 0; b < blocks; ++b) {
    const std::int32_t read = readOf(std::min(b * kWide, count - kWide));
    if (plan.runs.empty() || plan.runs.back().how != read) plan.runs.push_back({read, b, b});
    plan.runs.back().to = b + 1;
  }
}

GE_SSE41 void pickRow(const Uint32* row, const ColumnPlan& plan, Uint32* out) noexcept {
  const int count = plan.count;
  const std::int32_t* columns = plan.words.data();
  if (count < kWide) {
    for (int k = 0; k < count; ++k) out[k] = row[columns[k]];
    return;
  }
  const __m128i byteOfTexel = _mm_set1_epi32(0x04040404), byteInTexel = _mm_set1_epi32(0x03020100);
  auto block = [&](int k, std::int32_t read) GE_SSE41_LAMBDA {
    const __m128i column = load(reinterpret_cast<const Uint32*>(columns + k));
    const int first = columns[k];
    const __m128i near = _mm_sub_epi32(column, _mm_set1_epi32(first));
    // The shuffle reads each byte index's low four bits: the same control
    // places texels from either load.
    const __m128i bytes = _mm_add_epi32(_mm_mullo_epi32(near, byteOfTexel), byteInTexel);
    if (read == kOneLoad) {
      store(out + k, bytesAt(load(row + first), bytes));
    } else if (read == kTwoLoads) {
      const __m128i inFirst = _mm_and_si128(bytes, _mm_set1_epi8(15));
      const __m128i fromFirst = bytesAt(load(row + first), inFirst);
      const __m128i fromSecond = bytesAt(load(row + first + kWide), inFirst);
      const __m128i second = _mm_cmpgt_epi32(near, _mm_set1_epi32(kWide - 1));
      store(out + k, choose(second, fromSecond, fromFirst));
    } else {
      store(out + k, readAt(row, column));
    }
  };
  for (const ColumnPlan::Run& run : plan.runs) {
    for (int b = run.from; b < run.to; ++b) block(std::min(b * kWide, count - kWide), run.how);
  }
}

}  // namespace

const RowKernels* sse41RowKernels() {
  static const RowKernels kernels{"sse4.1", plainRow, tintedRow, fillRow, gatherRow, planColumns, pickRow};
#if defined(__x86_64__)
  // Asked once; the processor's features are read first in case this runs
  // before the compiler's own start-up code has read them.
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0 && __builtin_cpu_supports("ssse3") != 0;
  }();
  return runs ? &kernels : nullptr;
#else
  return &kernels;
#endif
}

}  // namespace ge::detail

#else

namespace ge::detail {
const RowKernels* sse41RowKernels() { return nullptr; }
}  // namespace ge::detail

#endif
