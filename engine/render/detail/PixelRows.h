#pragma once
// The inner loops of the engine's own drawing: one run of output pixels at a
// time, with SDL's sums. Each is written once portably (the compiler's
// vector types) and again for wider vector units; the widest the processor
// runs is chosen once, at first use, and every one gives the same pixels.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace ge::detail {

// The texel columns of an upright row, worked out once for all the rows of
// a copy that walk the same ones, in the form one set's `pick` reads.
struct ColumnPlan {
  int count = 0;                // pixels
  std::int64_t u0 = 0, du = 0;  // the walk itself, for a set that steps it along the row
  std::vector<std::int32_t> words;   // columns or permute controls, as the set reads them
  std::vector<std::int32_t> firsts;  // per block, where a set works in blocks: its first column
  // Blocks [from, to) read alike (`how`, the set's own), in order.
  struct Run {
    int how, from, to;
  };
  std::vector<Run> runs;
};

// The loops cannot throw, and say so: a browser build compiled with
// exceptions otherwise calls each one through a JavaScript trampoline of
// emscripten's that would catch what it threw (most of a short row's cost).
struct RowKernels {
  const char* name;
  // SDL's blend of untinted ARGB picture pixels at full opacity over those
  // below, in place: weighed in 256ths, an opaque pixel copied, a clear one
  // leaving what is below.
  void (*plain)(const Uint32* picture, Uint32* below, int count) noexcept;
  // SDL's blend of tinted or see-through picture pixels: tint, opacity,
  // then the weighing, each product divided by 255 and rounded down.
  void (*tinted)(const Uint32* picture, Uint32* below, int count, SDL_Color tint) noexcept;
  // SDL's blended fill of `color` over the pixels.
  void (*fill)(Uint32* pixels, int count, SDL_Color color) noexcept;
  // The texels a row walks: texel (u >> 16, v >> 16) of `texels` for the
  // k-th of `count` pixels, where u = u0 + k x du and v likewise; every one
  // inside the picture, so u, v < 2^31; pitch / 4 x rows < 2^31. Each row
  // has `rowTexels` texels that may be read from `texels` on.
  void (*gather)(const std::uint8_t* texels, int pitch, int rowTexels, std::int64_t u0, std::int64_t du,
                 std::int64_t v0, std::int64_t dv, int count, Uint32* out) noexcept;
  // The texels of one picture row by a plan of its columns, made by
  // `planColumns` of the same set: out[k] is row[(u0 + k x du) >> 16].
  void (*planColumns)(std::int64_t u0, std::int64_t du, int count, int rowTexels, ColumnPlan& plan);
  void (*pick)(const Uint32* row, const ColumnPlan& plan, Uint32* out) noexcept;
};

// The portable loops: every processor runs them.
const RowKernels& portableRowKernels();
// Every set this processor runs, the portable one first.
std::span<const RowKernels* const> rowKernelsOnThisProcessor();
// The widest set this processor runs, chosen once.
const RowKernels& rowKernels();

// The wider sets, where the build has them; null where it does not.
const RowKernels* sse2RowKernels();
const RowKernels* sse41RowKernels();
const RowKernels* avx2RowKernels();

}  // namespace ge::detail
