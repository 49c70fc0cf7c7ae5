// One 1280 x 720 frame of 500 sprites drawn with the off-screen (software)
// backend: the cost a screenshot or a headless test frame pays.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/AutoreleasePool.h"
#include "core/GLView.h"
#include "core/Node.h"
#include "render/OffscreenRenderer.h"
#include "resources/detail/PixelConvert.h"
#include "resources/Image.h"
#include "resources/Texture2D.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

constexpr int kSprites = 500;

Texture2D* makeTexture(int w, int h, uint8_t shade) {
  SurfacePtr surface = makeRGBA32Surface(w, h);
  SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, shade, 255 - shade, 128, 200));
  return Texture2D::createWithImage(Image(std::move(surface)), "bench");
}

// range(0): distinct textures the sprites cycle through; range(1): 1 turns
// every sprite by a quarter turn plus its index (the triangle path), 0 keeps
// them upright (SDL's rectangle copies).
void BM_Draw500Sprites(benchmark::State& state) {
  AutoreleasePool pool;
  RefPtr<GLView> view = GLView::createWithFrameSize("bench", Size(1280, 720));
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  OffscreenRenderer renderer(1280, 720, *view);
  std::vector<RefPtr<Texture2D>> textures;
  for (int i = 0; i < state.range(0); ++i) textures.emplace_back(makeTexture(64, 64, static_cast<uint8_t>(i * 37)));
  RefPtr<Node> root = Node::create();
  for (int i = 0; i < kSprites; ++i) {
    Sprite* sprite = Sprite::createWithTexture(textures[i % textures.size()].get());
    sprite->setPosition(static_cast<float>((i * 97) % 1280), static_cast<float>((i * 53) % 720));
    if (state.range(1) != 0) sprite->setRotation(90.0f + static_cast<float>(i));
    root->addChild(sprite);
  }
  for (auto _ : state) {
    renderer.beginFrame(Color4B(0, 0, 0, 255));
    root->visit(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    renderer.endFrame();
    benchmark::DoNotOptimize(renderer.readPixel(640, 360));
  }
  state.counters["batches"] = renderer.getBatchCount();
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Draw500Sprites)
    ->ArgNames({"textures", "turned"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// A 720 x 720 sunburst of 24 rays with soft edges, seen through: the
// category menu's backdrop.
Texture2D* makeSunburst() {
  constexpr int kSide = 720;
  SurfacePtr surface = makeRGBA32Surface(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kSide; ++x) {
      const double turn = std::atan2(y - kSide / 2.0, x - kSide / 2.0) * 12 / std::numbers::pi;
      const double ray = std::fabs(turn - std::floor(turn) - 0.5) * 2;  // 0 in a gap, 1 mid-ray
      const auto alpha = static_cast<Uint8>(std::clamp((ray - 0.4) * 4, 0.0, 1.0) * 255);
      row[x] = SDL_MapRGBA(surface->format, 255, 240, 200, alpha);
    }
  }
  return Texture2D::createWithImage(Image(std::move(surface)), "sunburst");
}

// range(0): 1 draws the menu's turning sunburst (scaled 1.6, tinted, opacity
// 28, over an opaque 1280 x 720 frame) through the engine's renderer, 0 is
// its anchor: SDL's own rotated copy of the same picture on the same
// software renderer.
void BM_TurnedTintedBackdrop(benchmark::State& state) {
  AutoreleasePool pool;
  RefPtr<GLView> view = GLView::createWithFrameSize("bench", Size(1280, 720));
  view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  OffscreenRenderer renderer(1280, 720, *view);
  RefPtr<Texture2D> picture = makeSunburst();
  RefPtr<Sprite> sprite = Sprite::createWithTexture(picture.get());
  sprite->setPosition(640, 340);
  sprite->setScale(1.6f);
  sprite->setColor(Color3B(255, 196, 64));
  sprite->setOpacity(28);
  SDL_Renderer* sdl = renderer.getSdlRenderer();
  SDL_Texture* sdlPicture = SDL_CreateTextureFromSurface(sdl, picture->getSurface());
  SDL_SetTextureBlendMode(sdlPicture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(sdlPicture, 255, 196, 64);
  SDL_SetTextureAlphaMod(sdlPicture, 28);
  const SDL_FRect destination{640 - 576, 380 - 576, 1152, 1152};
  float rotation = 3;
  for (auto _ : state) {
    rotation += 1.0f / 32;  // the menu turns it by 1/32 degree a frame
    renderer.beginFrame(Color4B(20, 30, 40, 255));
    if (state.range(0) != 0) {
      sprite->setRotation(rotation);
      sprite->visit(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    } else {
      SDL_RenderCopyExF(sdl, sdlPicture, nullptr, &destination, rotation, nullptr, SDL_FLIP_NONE);
    }
    renderer.endFrame();
    benchmark::DoNotOptimize(renderer.readPixel(640, 360));
  }
  SDL_DestroyTexture(sdlPicture);
}
BENCHMARK(BM_TurnedTintedBackdrop)->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 RGBA32 sheet made the software renderer's own pixels, as a
// texture does with its picture: range(0) 1 is the engine's conversion, 0
// its anchor, SDL's own.
void BM_ConvertSheetToNative(benchmark::State& state) {
  constexpr int kSide = 2048;
  std::vector<Uint32> from(kSide * kSide), to(kSide * kSide);
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<Uint32>(i * 2654435761u);
  for (auto _ : state) {
    if (state.range(0) != 0) {
      detail::convertToArgb(kSide, kSide, SDL_PIXELFORMAT_ABGR8888, from.data(), kSide * 4, to.data(), kSide * 4);
    } else {
      SDL_ConvertPixels(kSide, kSide, SDL_PIXELFORMAT_ABGR8888, from.data(), kSide * 4, SDL_PIXELFORMAT_ARGB8888,
                        to.data(), kSide * 4);
    }
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_ConvertSheetToNative)->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ge

BENCHMARK_MAIN();
