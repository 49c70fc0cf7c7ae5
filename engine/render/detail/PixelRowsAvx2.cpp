// The loops on 256-bit vectors, eight pixels a register, for processors
// with AVX2 (chosen at run time: the build itself targets baseline x86-64).
// The sums are those of the 128-bit loops, lane for lane; AVX2 also
// gathers eight texels by index in one instruction.

#include "render/detail/PixelRows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#define GE_AVX2 __attribute__((target("avx2")))
// Inlined even in unoptimised builds, which otherwise call a function for
// every instruction's worth of work.
#define GE_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))
#define GE_AVX2_LAMBDA __attribute__((target("avx2"), always_inline))

namespace ge::detail {
namespace {

constexpr int kWide = 8;  // pixels a register

GE_AVX2_INLINE __m256i load(const Uint32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
GE_AVX2_INLINE void store(Uint32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

GE_AVX2_INLINE __m256i alphas(__m256i channels) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(channels, 0xff), 0xff);
}
GE_AVX2_INLINE __m256i alphaLanes() {
  return _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
}
GE_AVX2_INLINE __m256i div255(__m256i t) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(1)), _mm256_srli_epi16(t, 8)), 8);
}
// Unpacking and packing work within each 128-bit half, so the pixels come
// back in their places.
GE_AVX2_INLINE __m256i low(__m256i v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
GE_AVX2_INLINE __m256i high(__m256i v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }

GE_AVX2_INLINE __m256i plainHalf(__m256i p, __m256i d) {
  const __m256i a = alphas(p);
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  const __m256i picture = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_or_si256(p, alphaLanes()), a), 8);
  return _mm256_add_epi16(picture, _mm256_srli_epi16(_mm256_mullo_epi16(d, rest), 8));
}

GE_AVX2_INLINE __m256i plain(__m256i p, __m256i d) {
  const __m256i mixed = _mm256_packus_epi16(plainHalf(low(p), low(d)), plainHalf(high(p), high(d)));
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const __m256i alpha = _mm256_and_si256(p, alphaBits);
  const __m256i opaque = _mm256_cmpeq_epi32(alpha, alphaBits);
  const __m256i clear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
  return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, p, opaque), d, clear);
}

GE_AVX2_INLINE __m256i tintedHalf(__m256i p, __m256i d, __m256i tint) {
  const __m256i tinted = div255(_mm256_mullo_epi16(p, tint));
  const __m256i a = alphas(tinted);
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return _mm256_add_epi16(div255(_mm256_mullo_epi16(_mm256_or_si256(tinted, alphaLanes()), a)),
                          div255(_mm256_mullo_epi16(d, rest)));
}

GE_AVX2_INLINE __m256i tinted(__m256i p, __m256i d, __m256i tint) {
  return _mm256_packus_epi16(tintedHalf(low(p), low(d), tint), tintedHalf(high(p), high(d), tint));
}

// A row of fewer pixels than a register: loaded and stored under a mask.
GE_AVX2_INLINE __m256i tailMask(int count) {
  const __m256i index = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), index);
}
GE_AVX2_INLINE __m256i loadSome(const Uint32* p, __m256i mask) {
  return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}
GE_AVX2_INLINE void storeSome(Uint32* p, __m256i mask, __m256i v) {
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v);
}

// `blend(picture, below)` over a row, a register at a time. A row's last
// pixels that fill no register are its last register's worth, blended from
// what was there before the row was (a pixel's blend depends on nothing
// but its own two pixels) and stored last: masked stores cost some
// processors more than the row they end. The row is read from its start,
// where the next row's reading was asked for ahead.
template <class Blend>
GE_AVX2_INLINE void overRow(const Uint32* picture, Uint32* below, int count, Blend blend) {
  if (count < kWide) {
    if (count <= 0) return;
    const __m256i mask = tailMask(count);
    storeSome(below, mask, blend(loadSome(picture, mask), loadSome(below, mask)));
    return;
  }
  const int lastAt = count - kWide;
  int i = 0;
  for (; i + kWide <= lastAt; i += kWide) store(below + i, blend(load(picture + i), load(below + i)));
  const __m256i last = blend(load(picture + lastAt), load(below + lastAt));
  if (i < lastAt) store(below + i, blend(load(picture + i), load(below + i)));
  store(below + lastAt, last);
}

// Most of an upright sprite is wholly opaque or wholly clear: copied, or
// left without reading what is below; `blend` works the rest.
template <class Blend>
GE_AVX2_INLINE void skippingRow(const Uint32* picture, Uint32* below, int count, Blend blend) {
  if (count < kWide) return overRow(picture, below, count, blend);
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  auto block = [alphaBits, blend](__m256i p, Uint32* d) GE_AVX2_LAMBDA {
    const __m256i alpha = _mm256_and_si256(p, alphaBits);
    if (_mm256_testc_si256(alpha, alphaBits)) return store(d, p);
    if (!_mm256_testz_si256(alpha, alphaBits)) store(d, blend(p, load(d)));
  };
  const int lastAt = count - kWide;
  int i = 0;
  for (; i + kWide <= lastAt; i += kWide) block(load(picture + i), below + i);
  // The last register's worth, as the others, reads below only to blend.
  const __m256i p = load(picture + lastAt);
  const __m256i alpha = _mm256_and_si256(p, alphaBits);
  const bool opaque = _mm256_testc_si256(alpha, alphaBits), clear = _mm256_testz_si256(alpha, alphaBits);
  const __m256i last = opaque || clear ? p : blend(p, load(below + lastAt));
  if (i < lastAt) block(load(picture + i), below + i);
  if (!clear) store(below + lastAt, last);
}

GE_AVX2 void plainRow(const Uint32* picture, Uint32* below, int count) noexcept {
  skippingRow(picture, below, count, [](__m256i p, __m256i d) GE_AVX2_LAMBDA { return plain(p, d); });
}

// The generic sums at white and full alpha, the tint's products left out
// (they change no channel): an opaque texel then comes out as it is and a
// clear one leaves what is below, so blocks of either are copied or skipped
// as the plain blend's are.
GE_AVX2_INLINE __m256i untintedHalf(__m256i p, __m256i d) {
  const __m256i a = alphas(p);
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return _mm256_add_epi16(div255(_mm256_mullo_epi16(_mm256_or_si256(p, alphaLanes()), a)),
                          div255(_mm256_mullo_epi16(d, rest)));
}

GE_AVX2 void tintedRow(const Uint32* picture, Uint32* below, int count, SDL_Color c) noexcept {
  // Most such rows are of copies neither tinted nor faded, only scaled.
  if ((c.r & c.g & c.b & c.a) == 255) {
    return skippingRow(picture, below, count, [](__m256i p, __m256i d) GE_AVX2_LAMBDA {
      return _mm256_packus_epi16(untintedHalf(low(p), low(d)), untintedHalf(high(p), high(d)));
    });
  }
  const __m256i tint = _mm256_set_epi16(c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b);
  overRow(picture, below, count, [tint](__m256i p, __m256i d) GE_AVX2_LAMBDA { return tinted(p, d, tint); });
}

GE_AVX2 void fillRow(Uint32* pixels, int count, SDL_Color c) noexcept {
  auto mul = [](unsigned x, unsigned y) { return x * y / 255; };
  const __m256i added = _mm256_set1_epi32(static_cast<int>(Uint32{c.a} << 24 | mul(c.r, c.a) << 16 |
                                                          mul(c.g, c.a) << 8 | mul(c.b, c.a)));
  const __m256i rest = _mm256_set1_epi16(static_cast<short>(255 - c.a));
  overRow(pixels, pixels, count, [added, rest](__m256i, __m256i d) GE_AVX2_LAMBDA {
    const __m256i kept = _mm256_packus_epi16(div255(_mm256_mullo_epi16(low(d), rest)),
                                             div255(_mm256_mullo_epi16(high(d), rest)));
    return _mm256_add_epi8(kept, added);  // no channel carries: kept + added <= 255
  });
}

GE_AVX2_INLINE __m256i lanes(std::int64_t start, std::int64_t step) {
  const auto s = static_cast<std::uint32_t>(start), d = static_cast<std::uint32_t>(step);
  const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s)),
                          _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(d)), index));
}

// Coordinates in 32-bit lanes: each lies in [0, 2^31), so sums that wrap
// modulo 2^32 on the way still land on it. Along an upright row that is not
// shrunk, eight pixels show at most eight texels side by side: one load of
// them, put in place, instead of a gather.
GE_AVX2 void gatherRow(const std::uint8_t* texels, int pitch, int rowTexels, std::int64_t u0, std::int64_t du,
                       std::int64_t v0, std::int64_t dv, int count, Uint32* out) noexcept {
  const __m256i rowWords = _mm256_set1_epi32(pitch / 4);
  const auto* base = reinterpret_cast<const int*>(texels);
  if (count < kWide) {
    if (count <= 0) return;
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(lanes(v0, dv), 16), rowWords),
                                           _mm256_srli_epi32(lanes(u0, du), 16));
    const __m256i mask = tailMask(count);
    storeSome(out, mask, _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, mask, 4));
    return;
  }
  const bool sideBySide = dv == 0 && du >= 0 && du <= (1 << 16);
  const auto* row = reinterpret_cast<const Uint32*>(texels + (v0 >> 16) * pitch);
  const __m256i uStep = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(du) * kWide));
  const __m256i vStep = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(dv) * kWide));
  __m256i u = lanes(u0, du), v = lanes(v0, dv);
  // The last register's worth overlaps the one before: the same texels again.
  for (int k = 0;;) {
    const __m256i column = _mm256_srli_epi32(u, 16);
    const int first = _mm_cvtsi128_si32(_mm256_castsi256_si128(column));
    if (sideBySide && first + kWide <= rowTexels) {
      const __m256i near = _mm256_sub_epi32(column, _mm256_set1_epi32(first));
      store(out + k, _mm256_permutevar8x32_epi32(load(row + first), near));
    } else {
      const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(v, 16), rowWords), column);
      store(out + k, _mm256_i32gather_epi32(base, index, 4));
    }
    if (k == count - kWide) return;
    k += kWide;
    if (k + kWide <= count) {
      u = _mm256_add_epi32(u, uStep), v = _mm256_add_epi32(v, vStep);
    } else {
      k = count - kWide;
      u = lanes(u0 + du * k, du), v = lanes(v0 + dv * k, dv);
    }
  }
}

// A row's columns in registers of eight pixels, the last overlapping the
// one before: for each, a permute control and how its texels are read.
// Eight columns within eight texels of the first are one load, put in
// place; within sixteen (shrunk to no less than half), two loads, each put
// in place and the two merged (the permute reads each lane's low three
// bits, so one control serves both); others are gathered by column.
enum Read : int { kOneLoad, kTwoLoads, kGather, kFewerThanARegister };

void planColumns(std::int64_t u0, std::int64_t du, int count, int rowTexels, ColumnPlan& plan) {
  plan.count = count;
  plan.words.clear();
  plan.firsts.clear();
  plan.runs.clear();
  if (count <= 0) return;
  auto columnAt = [&](int k) { return static_cast<std::int32_t>((u0 + du * k) >> 16); };
  if (count < kWide) {
    for (int k = 0; k < kWide; ++k) plan.words.push_back(k < count ? columnAt(k) : 0);
    plan.firsts.push_back(0);
    plan.runs.push_back({kFewerThanARegister, 0, 1});
    return;
  }
  for (int at = 0, b = 0;; at += kWide, ++b) {
    const int k = std::min(at, count - kWide);
    const std::int32_t first = columnAt(k), span = columnAt(k + kWide - 1) - first;
    Read read = kGather;
    if (span < kWide && first + kWide <= rowTexels) read = kOneLoad;
    else if (span < 2 * kWide && first + 2 * kWide <= rowTexels) read = kTwoLoads;
    for (int i = 0; i < kWide; ++i) plan.words.push_back(columnAt(k + i) - (read == kGather ? 0 : first));
    plan.firsts.push_back(first);
    if (plan.runs.empty() || plan.runs.back().how != read) plan.runs.push_back({read, b, b});
    plan.runs.back().to = b + 1;
    if (k == count - kWide) return;
  }
}

// A run of blocks read alike: the branch is taken once a run, not once a
// block. The row's last block overlaps the one before.
template <class Read>
GE_AVX2_INLINE void pickRun(const ColumnPlan::Run& run, const Uint32* controls, const std::int32_t* firsts,
                            int lastAt, Uint32* out, Read read) {
  const int last = (lastAt + kWide - 1) / kWide;
  const int to = std::min(run.to, last);
  for (int b = run.from; b < to; ++b) store(out + b * kWide, read(load(controls + b * kWide), firsts[b]));
  if (run.to > last) store(out + lastAt, read(load(controls + last * kWide), firsts[last]));
}

GE_AVX2 void pickRow(const Uint32* row, const ColumnPlan& plan, Uint32* out) noexcept {
  const auto* base = reinterpret_cast<const int*>(row);
  // Held apart from the plan: the stores could otherwise be taken to change it.
  const auto* controls = reinterpret_cast<const Uint32*>(plan.words.data());
  const std::int32_t* firsts = plan.firsts.data();
  const int count = plan.count, lastAt = count - kWide;
  for (const ColumnPlan::Run& run : plan.runs) {
    switch (run.how) {
      case kOneLoad:
        pickRun(run, controls, firsts, lastAt, out, [row](__m256i control, int first) GE_AVX2_LAMBDA {
          return _mm256_permutevar8x32_epi32(load(row + first), control);
        });
        break;
      case kTwoLoads:
        pickRun(run, controls, firsts, lastAt, out, [row](__m256i control, int first) GE_AVX2_LAMBDA {
          const __m256i second = _mm256_cmpgt_epi32(control, _mm256_set1_epi32(kWide - 1));
          return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(load(row + first), control),
                                    _mm256_permutevar8x32_epi32(load(row + first + kWide), control), second);
        });
        break;
      case kGather:
        pickRun(run, controls, firsts, lastAt, out, [base](__m256i control, int) GE_AVX2_LAMBDA {
          return _mm256_i32gather_epi32(base, control, 4);
        });
        break;
      default: {
        const __m256i mask = tailMask(count);
        storeSome(out, mask, _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, load(controls), mask, 4));
      }
    }
  }
}

}  // namespace

const RowKernels* avx2RowKernels() {
  static const RowKernels kernels{"avx2", plainRow, tintedRow, fillRow, gatherRow, planColumns, pickRow};
  // Asked once; the processor's features are read first in case this runs
  // before the compiler's own start-up code has read them.
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return runs ? &kernels : nullptr;
}

}  // namespace ge::detail

#else

namespace ge::detail {
const RowKernels* avx2RowKernels() { return nullptr; }
}  // namespace ge::detail

#endif
