// Every wider set of row loops this processor runs must leave exactly the
// pixels of the portable loops (which the blend tests hold to SDL's own),
// whatever the row's length, alignment and content, and touch nothing
// outside the row.

#include "render/detail/PixelRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ge::detail {
namespace {

// Pixels of every kind a row can hold, by a fixed-seed generator.
enum class Content { kMixed, kOpaque, kClear, kOpaqueAndClear, kEdges };

std::vector<Uint32> pixelsOf(Content content, int count, std::uint32_t seed) {
  std::vector<Uint32> out(count);
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < count; ++i) {
    const Uint32 rgb = next() >> 8;
    Uint32 alpha = next() >> 24;
    switch (content) {
      case Content::kMixed: break;
      case Content::kOpaque: alpha = 255; break;
      case Content::kClear: alpha = 0; break;
      case Content::kOpaqueAndClear: alpha = (i / 8) % 2 ? 255 : 0; break;  // whole blocks of each
      case Content::kEdges: alpha = (next() >> 30) == 0 ? 0 : (next() >> 30) == 1 ? 255 : alpha; break;
    }
    out[i] = alpha << 24 | rgb;
  }
  return out;
}

const char* nameOf(Content c) {
  switch (c) {
    case Content::kMixed: return "mixed";
    case Content::kOpaque: return "opaque";
    case Content::kClear: return "clear";
    case Content::kOpaqueAndClear: return "opaque and clear blocks";
    case Content::kEdges: return "sprite edges";
  }
  return "?";
}

constexpr int kCounts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 255};
constexpr int kOffsets[] = {0, 1, 2, 3};  // pixels from a 16-byte boundary
constexpr int kGuard = 8;                 // pixels either side that must stay as they were
constexpr Uint32 kUntouched = 0x5a5a5a5au;

std::vector<const RowKernels*> widerSets() {
  std::vector<const RowKernels*> sets;
  for (const RowKernels* k : rowKernelsOnThisProcessor()) {
    if (k != &portableRowKernels()) sets.push_back(k);
  }
  return sets;
}

// A row inside guard pixels, starting `offset` pixels into the buffer.
struct Row {
  Row(const std::vector<Uint32>& pixels, int offset) : buffer(pixels.size() + 2 * kGuard + 4, kUntouched) {
    at = kGuard + offset;
    std::copy(pixels.begin(), pixels.end(), buffer.begin() + at);
  }
  Uint32* data() { return buffer.data() + at; }
  std::vector<Uint32> buffer;
  int at = 0;
};

// Runs `draw(kernels, picture, below, count)` with each wider set and the
// portable one on the same rows, and compares every pixel of the buffers.
template <class Draw>
void expectSameAsPortable(Draw draw) {
  const std::vector<const RowKernels*> sets = widerSets();
  if (sets.empty()) GTEST_SKIP() << "this processor runs only the portable loops";
  const Content contents[] = {Content::kMixed, Content::kOpaque, Content::kClear, Content::kOpaqueAndClear,
                              Content::kEdges};
  for (const RowKernels* wide : sets) {
    for (Content content : contents) {
      for (int count : kCounts) {
        for (int offset : kOffsets) {
          SCOPED_TRACE(std::string(wide->name) + ", " + nameOf(content) + ", " + std::to_string(count) +
                       " pixels at offset " + std::to_string(offset));
          const std::vector<Uint32> picture = pixelsOf(content, count, count * 7 + offset);
          const std::vector<Uint32> below = pixelsOf(Content::kMixed, count, count * 13 + offset + 1);
          Row pictureRow(picture, offset), ours(below, offset), reference(below, offset);
          draw(*wide, pictureRow.data(), ours.data(), count);
          draw(portableRowKernels(), pictureRow.data(), reference.data(), count);
          ASSERT_EQ(ours.buffer, reference.buffer);
        }
      }
    }
  }
}

TEST(RowKernelsTest, PlainBlendsMatchThePortableLoop) {
  expectSameAsPortable([](const RowKernels& k, const Uint32* p, Uint32* d, int n) { k.plain(p, d, n); });
}

TEST(RowKernelsTest, TintedAndFadedBlendsMatchThePortableLoop) {
  const SDL_Color tints[] = {{255, 196, 64, 28}, {255, 255, 255, 28}, {10, 20, 30, 200}, {255, 128, 0, 255},
                             {0, 0, 0, 0},       {255, 255, 255, 255}, {1, 254, 127, 128}};
  for (const SDL_Color& tint : tints) {
    SCOPED_TRACE(::testing::Message() << "tint " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b) << ","
                                      << int(tint.a));
    expectSameAsPortable([tint](const RowKernels& k, const Uint32* p, Uint32* d, int n) { k.tinted(p, d, n, tint); });
  }
}

TEST(RowKernelsTest, FillsMatchThePortableLoop) {
  const SDL_Color colours[] = {{20, 30, 40, 100}, {255, 255, 255, 255}, {0, 0, 0, 0}, {200, 10, 90, 1}};
  for (const SDL_Color& colour : colours) {
    SCOPED_TRACE(::testing::Message() << "alpha " << int(colour.a));
    expectSameAsPortable([colour](const RowKernels& k, const Uint32*, Uint32* d, int n) { k.fill(d, n, colour); });
  }
}

// Every value of the picture's alpha over every value below it, with the
// channels running through all their values too: no sum may differ anywhere.
TEST(RowKernelsTest, EveryAlphaOverEveryPixelBelowMatchesThePortableLoop) {
  const std::vector<const RowKernels*> sets = widerSets();
  if (sets.empty()) GTEST_SKIP() << "this processor runs only the portable loops";
  std::vector<Uint32> picture(256 * 256), below(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      picture[y * 256 + x] = Uint32(y) << 24 | Uint32(x) << 16 | Uint32(255 - x) << 8 | Uint32(x ^ 0x5a);
      below[y * 256 + x] = Uint32(x) << 24 | Uint32(255 - y) << 16 | Uint32(y) << 8 | Uint32((x + y) & 255);
    }
  }
  std::vector<Uint32> plain = below;
  portableRowKernels().plain(picture.data(), plain.data(), static_cast<int>(plain.size()));
  // White at full alpha: the generic sums of a copy only scaled, which skip the tint.
  const SDL_Color tints[] = {{255, 196, 64, 200}, {255, 255, 255, 255}};
  for (const RowKernels* wide : sets) {
    SCOPED_TRACE(wide->name);
    std::vector<Uint32> ours = below;
    wide->plain(picture.data(), ours.data(), static_cast<int>(ours.size()));
    EXPECT_EQ(ours, plain);
    for (const SDL_Color& tint : tints) {
      SCOPED_TRACE(::testing::Message() << "tint alpha " << int(tint.a));
      std::vector<Uint32> tinted = below;
      portableRowKernels().tinted(picture.data(), tinted.data(), static_cast<int>(tinted.size()), tint);
      ours = below;
      wide->tinted(picture.data(), ours.data(), static_cast<int>(ours.size()), tint);
      EXPECT_EQ(ours, tinted);
    }
  }
}

// A 64 x 48 picture whose every texel differs, walked as the copies walk it:
// side by side, stretched, shrunk, mirrored and turned.
TEST(RowKernelsTest, GatheredTexelsMatchThePortableLoop) {
  const std::vector<const RowKernels*> sets = widerSets();
  if (sets.empty()) GTEST_SKIP() << "this processor runs only the portable loops";
  constexpr int kW = 64, kH = 48, kPitch = kW * 4 + 12;  // padded rows
  std::vector<std::uint8_t> picture(kPitch * kH);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
  constexpr std::int64_t kOne = 1 << 16;
  struct Case {
    const char* what;
    int left;  // the walk's first texel column, from the picture's left edge
    std::int64_t u0, du, v0, dv;
    int count;
  };
  const Case cases[] = {
      {"one texel a pixel", 0, kOne / 2, kOne, 5 * kOne + 7, 0, 64},
      {"stretched by 1.25", 0, kOne * 2 / 5, kOne * 4 / 5, 3 * kOne, 0, 80},
      {"stretched to the row's last texel", 60, 100, kOne / 3, kOne, 0, 12},
      {"stretched from a column off the left edge", 17, kOne / 7, kOne * 9 / 10, 47 * kOne + 3, 0, 51},
      {"nearly one texel a pixel", 0, 0, kOne - 1, 0, 0, 63},
      {"every texel shown many times", 30, 5, 997, 2 * kOne, 0, 33},
      {"shrunk by 3", 0, kOne, 3 * kOne, kOne, 0, 21},
      {"mirrored", 0, 64 * kOne - 1, -kOne, 4 * kOne, 0, 64},
      {"turned", 10, 3 * kOne, kOne * 9 / 10, kOne, kOne / 3, 50},
      {"turned the other way", 0, 40 * kOne, -kOne / 2, 47 * kOne, -kOne * 7 / 8, 53},
      {"a column walked down", 5, 2 * kOne, 0, 0, kOne, 48},
      {"fewer texels than a register", 0, kOne / 2, kOne, 0, kOne / 5, 6},
  };
  for (const RowKernels* wide : sets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wide->name) + ": " + c.what);
      const std::uint8_t* texels = picture.data() + c.left * 4;
      std::vector<Uint32> ours(c.count + kGuard, kUntouched), reference(c.count + kGuard, kUntouched);
      wide->gather(texels, kPitch, kW - c.left, c.u0, c.du, c.v0, c.dv, c.count, ours.data());
      portableRowKernels().gather(texels, kPitch, kW - c.left, c.u0, c.du, c.v0, c.dv, c.count, reference.data());
      EXPECT_EQ(ours, reference);
    }
  }
}

// A row's texels picked by a table of columns, as an upright copy walks
// them: enlarged, shrunk, and up to the row's last readable texel.
TEST(RowKernelsTest, PickedTexelsMatchThePortableLoop) {
  const std::vector<const RowKernels*> sets = widerSets();
  if (sets.empty()) GTEST_SKIP() << "this processor runs only the portable loops";
  constexpr int kW = 64;
  std::vector<Uint32> picture(kW);  // ends with the row: a read past it is the sanitizer's to catch
  for (int i = 0; i < kW; ++i) picture[i] = static_cast<Uint32>(i) * 0x01030507u + 0x80402010u;
  constexpr std::int64_t kOne = 1 << 16;
  struct Case {
    const char* what;
    int left;  // the row's first readable texel
    std::int64_t u0, du;
    int count;
  };
  const Case cases[] = {
      {"stretched by 1.25", 0, kOne * 2 / 5, kOne * 4 / 5, 80},
      {"twice the size", 0, kOne / 4, kOne / 2, 128},
      {"twice the size from an odd column, as a sheet's frame", 7, kOne / 4, kOne / 2, 113},
      {"three times the size, SDL's step for 19 texels to 57 pixels", 0, (19 * kOne / 57) / 2, 19 * kOne / 57, 57},
      {"stretched to the row's last texel", 52, 100, kOne / 3, 36},
      {"nearly one texel a pixel", 0, 0, kOne - 1, 63},
      {"every texel shown many times", 30, 5, 997, 33},
      {"shrunk a little", 0, kOne * 5 / 8, kOne * 5 / 4, 51},
      {"shrunk nearly by half", 0, kOne / 2, kOne * 15 / 8, 34},
      {"shrunk a little, to the row's last texel", 40, kOne / 3, kOne * 5 / 4, 19},
      {"shrunk by 3", 0, kOne, 3 * kOne, 21},
      {"a whole register and one more", 3, kOne / 2, kOne * 3 / 4, 9},
      {"fewer pixels than a register", 0, kOne / 2, kOne / 3, 7},
      {"one pixel", 63, kOne / 2, kOne, 1},
  };
  for (const RowKernels* wide : sets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(wide->name) + ": " + c.what);
      ASSERT_LT((c.u0 + c.du * (c.count - 1)) >> 16, kW - c.left);
      const Uint32* row = picture.data() + c.left;
      std::vector<Uint32> ours(c.count + kGuard, kUntouched), reference(c.count + kGuard, kUntouched);
      ColumnPlan widePlan, portablePlan;
      wide->planColumns(c.u0, c.du, c.count, kW - c.left, widePlan);
      portableRowKernels().planColumns(c.u0, c.du, c.count, kW - c.left, portablePlan);
      wide->pick(row, widePlan, ours.data());
      portableRowKernels().pick(row, portablePlan, reference.data());
      EXPECT_EQ(ours, reference);
    }
  }
}

TEST(RowKernelsTest, TheWidestSetThisProcessorRunsIsTheOneChosen) {
  const auto sets = rowKernelsOnThisProcessor();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front(), &portableRowKernels());
  EXPECT_EQ(&rowKernels(), sets.back());
#if defined(__SSE2__)
  EXPECT_NE(sse2RowKernels(), nullptr);
#endif
#if defined(__x86_64__)
  EXPECT_EQ(avx2RowKernels() != nullptr, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(sse41RowKernels() != nullptr,
            __builtin_cpu_supports("sse4.1") != 0 && __builtin_cpu_supports("ssse3") != 0);
#else
  EXPECT_EQ(avx2RowKernels(), nullptr);
#endif
}

}  // namespace
}  // namespace ge::detail
