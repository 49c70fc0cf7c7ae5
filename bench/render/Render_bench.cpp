// One 1280 x 720 frame of 500 sprites drawn with the off-screen (software)
// backend: the cost a screenshot or a headless test frame pays.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "core/AutoreleasePool.h"
#include "core/GLView.h"
#include "core/Node.h"
#include "render/OffscreenRenderer.h"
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

}  // namespace
}  // namespace ge

BENCHMARK_MAIN();
