// One software-drawn frame of the demo pistol's range at 1280 x 720, at rest
// and with 30 shells in the air (ours also at twice the density, 2560 x 1440
// pixels for the same window, as a phone's screen draws it), beside two
// anchors: a bare SDL2 program that
// draws the same visible quads straight with SDL_RenderCopy (upright) and
// SDL_RenderCopyEx (turned) into a surface of SDL's native ARGB8888, with
// nothing else to do, and the machine's limit, a memcpy that touches as many
// bytes as the frame's pixels do. The quads are the ones the engine drew in
// the frame before, recorded once, so every side draws the same picture.
//
// Ours is the whole draw: the scene walked, vertices made, everything the
// renderer decides, the pixels filled. Compare CPU time (the machine is
// shared): ratio = ours / anchor, each pair run with the same repetitions.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "RangeFixture.h"
#include "core/Renderer.h"
#include "render/FrameRecord.h"
#include "render/detail/RectCopy.h"
#include "resources/Texture2D.h"

#include "common/AlignedBytes.h"

namespace {

constexpr int kWide = bench::RangeFixture::kWide;
constexpr int kHigh = bench::RangeFixture::kHigh;

// The demo pistol's range on an off-screen surface; `shells` in the air.
class Range {
 public:
  explicit Range(int shells, int density = 1) : _range("bench-range-draw", true, {}, density) {
    if (!_range.ok()) return;
    for (int i = 0; i < shells; ++i) _range.shoot();
    // A few frames in: the shells have left the gun and turn as they fly.
    _range.driver.step(6);
    shellsInFlight = static_cast<int>(_range.shells().size());
    // Hold the picture still: what is timed is drawing, not the game.
    ge::Director::getInstance()->stopAnimation();
    _ok = true;
  }
  bool ok() const { return _ok; }
  void draw() { ge::Director::getInstance()->drawScene(); }
  ge::Scene* scene() { return ge::Director::getInstance()->getRunningScene(); }
  const ge::SdlRenderer& renderer() const { return *_range.renderer; }

  int shellsInFlight = 0;

 private:
  bench::RangeFixture _range;
  bool _ok = false;
};

// What the engine asked to draw, in output pixels.
struct DrawCall {
  const ge::Texture2D* texture;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

// The recorded calls in output pixels, as the engine's renderer places them.
std::vector<DrawCall> inOutputPixels(const ge::FrameRecord& record, const ge::SdlRenderer& renderer) {
  std::vector<DrawCall> calls;
  for (size_t i = 0; i < record.getCallCount(); ++i) {
    const ge::FrameRecord::Call c = record.getCall(i);
    if (c.kind != ge::FrameRecord::Kind::Triangles) continue;
    DrawCall call{c.texture, {}, std::vector<int>(c.indices.begin(), c.indices.end())};
    for (const ge::Vertex& v : c.vertices) {
      call.vertices.push_back(SDL_Vertex{renderer.toPixels(v.position),
                                         {v.color.r, v.color.g, v.color.b, v.color.a},
                                         {v.texCoord.x, v.texCoord.y}});
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

bool clips(const ge::FrameRecord& record) {
  for (size_t i = 0; i < record.getCallCount(); ++i) {
    if (record.getCall(i).kind != ge::FrameRecord::Kind::Triangles) return true;
  }
  return false;
}

// The bare SDL program: its own surface, renderer and textures.
class Anchor {
 public:
  Anchor(const std::vector<DrawCall>& calls) {
    _surface = SDL_CreateRGBSurfaceWithFormat(0, kWide, kHigh, 32, SDL_PIXELFORMAT_ARGB8888);
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    for (const DrawCall& call : calls) add(call);
    // As the engine does, a frame whose first copy covers the output with
    // an opaque picture is not cleared first.
    clears = _ops.empty() || !coversOutput(_ops.front());
    if (clears) bytesTouched += static_cast<double>(kWide) * kHigh * 4;
  }
  ~Anchor() {
    for (auto& [texture, made] : _textures) SDL_DestroyTexture(made);
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
  }
  void draw() {
    if (clears) {
      SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
      SDL_RenderClear(_renderer);
    }
    for (const Op& op : _ops) {
      if (op.texture == nullptr) {
        SDL_SetRenderDrawColor(_renderer, op.copy.color.r, op.copy.color.g, op.copy.color.b, op.copy.color.a);
        SDL_RenderFillRectF(_renderer, &op.copy.destination);
        continue;
      }
      SDL_SetTextureColorMod(op.texture, op.copy.color.r, op.copy.color.g, op.copy.color.b);
      SDL_SetTextureAlphaMod(op.texture, op.copy.color.a);
      SDL_SetTextureBlendMode(op.texture, op.blend);
      if (op.copy.upright()) {
        SDL_RenderCopyF(_renderer, op.texture, &op.copy.source, &op.copy.destination);
      } else {
        SDL_RenderCopyExF(_renderer, op.texture, &op.copy.source, &op.copy.destination, op.copy.angle.degrees(), nullptr,
                          op.copy.flip);
      }
    }
    SDL_RenderFlush(_renderer);
  }
  int quads() const { return static_cast<int>(_ops.size()); }
  int turned() const {
    int n = 0;
    for (const Op& op : _ops) n += op.copy.upright() ? 0 : 1;
    return n;
  }
  int skipped = 0;  // neither a rectangle copy nor a rectangle fill
  int scaled = 0;   // copies SDL scales (so does the engine)
  bool clears = true;  // the frame is cleared before its first copy
  double bytesTouched = 0;

 private:
  struct Op {
    SDL_Texture* texture;
    ge::detail::RectCopy copy;
    SDL_BlendMode blend;
  };
  void add(const DrawCall& call) {
    for (size_t q = 0; q + 4 <= call.vertices.size() && q / 4 * 6 + 6 <= call.indices.size(); q += 4) {
      // A bare program copies whole texels: the stretched cells of a
      // nine-slice picture that end between texels are rounded to them.
      SDL_Vertex v[4];
      for (int k = 0; k < 4; ++k) v[k] = call.vertices[q + k];
      if (call.texture != nullptr) {
        for (SDL_Vertex& corner : v) {
          corner.tex_coord.x = std::round(corner.tex_coord.x * call.texture->getPixelsWide()) / call.texture->getPixelsWide();
          corner.tex_coord.y = std::round(corner.tex_coord.y * call.texture->getPixelsHigh()) / call.texture->getPixelsHigh();
        }
      }
      int local[6];
      for (int k = 0; k < 6; ++k) local[k] = call.indices[q / 4 * 6 + k] - static_cast<int>(q);
      if (v[0].color.a == 0 && v[1].color.a == 0 && v[2].color.a == 0 && v[3].color.a == 0) continue;  // unseen
      const int w = call.texture ? call.texture->getPixelsWide() : 1;
      const int h = call.texture ? call.texture->getPixelsHigh() : 1;
      std::optional<ge::detail::RectCopy> copy = ge::detail::asRectCopy(v, local, w, h);
      if (!copy || (call.texture == nullptr && !copy->upright())) {
        ++skipped;
        continue;
      }
      onWholePixels(*copy);
      if (call.texture != nullptr && (copy->destination.w != copy->source.w || copy->destination.h != copy->source.h)) {
        ++scaled;
      }
      bytesTouched += touchedBy(*copy, call.texture == nullptr ? 0 : 4, opaqueCopy(call.texture, *copy));
      _ops.push_back(Op{call.texture ? textureFor(call.texture) : nullptr, *copy,
                        opaqueCopy(call.texture, *copy) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND});
    }
  }
  static bool coversOutput(const Op& op) {
    const SDL_FRect& d = op.copy.destination;
    return op.texture != nullptr && op.blend == SDL_BLENDMODE_NONE && op.copy.upright() && d.x <= 0 && d.y <= 0 &&
           d.x + d.w >= kWide && d.y + d.h >= kHigh;
  }
  // As a careful SDL program would, an opaque picture drawn at full alpha is copied without blending.
  static bool opaqueCopy(const ge::Texture2D* texture, const ge::detail::RectCopy& copy) {
    return texture != nullptr && isOpaque(texture->getSurface()) && copy.color.a == 255;
  }
  // SDL places a copy on whole pixels by cutting its float rectangle down:
  // a width a rounding error leaves at 899.9999 sends a 900-texel copy down
  // SDL's scaling blitter. The engine rounds an upright copy's corners to
  // the nearest pixel; so does the anchor, and a turned copy keeps its
  // centre with its size rounded, so that SDL scales only what the engine
  // scales too.
  static void onWholePixels(ge::detail::RectCopy& copy) {
    SDL_FRect& d = copy.destination;
    if (copy.upright()) {
      const float left = std::round(d.x), top = std::round(d.y);
      d = SDL_FRect{left, top, std::round(d.x + d.w) - left, std::round(d.y + d.h) - top};
      return;
    }
    const float centreX = d.x + d.w / 2, centreY = d.y + d.h / 2;
    d.w = std::round(d.w), d.h = std::round(d.h);
    d.x = std::round(centreX - d.w / 2), d.y = std::round(centreY - d.h / 2);
  }
  // Bytes read and written: each output pixel covered is written, and read
  // first where it is blended; each texel shown is read (a shrunk copy reads
  // no more texels than it covers pixels). A turned copy counts the share of
  // its turned rectangle's bounds that lies inside the output.
  static double touchedBy(const ge::detail::RectCopy& copy, int texelBytes, bool opaque) {
    const SDL_FRect& d = copy.destination;
    const double area = static_cast<double>(d.w) * d.h;
    const double turn = copy.angle.radians();
    const double reachX = std::fabs(std::cos(turn)) * d.w + std::fabs(std::sin(turn)) * d.h;
    const double reachY = std::fabs(std::sin(turn)) * d.w + std::fabs(std::cos(turn)) * d.h;
    const double cx = d.x + d.w / 2.0, cy = d.y + d.h / 2.0;
    auto inside = [](double from, double to, double limit) { return std::max(0.0, std::min(to, limit) - std::max(from, 0.0)); };
    const double bounds = reachX * reachY;
    const double shown = bounds <= 0 ? 0
                                     : area * inside(cx - reachX / 2, cx + reachX / 2, kWide) *
                                           inside(cy - reachY / 2, cy + reachY / 2, kHigh) / bounds;
    const double texels = std::min(shown, static_cast<double>(copy.source.w) * copy.source.h * shown / area);
    return shown * 4 * (opaque ? 1 : 2) + texels * texelBytes;
  }
  static bool isOpaque(const SDL_Surface* picture) {
    for (int y = 0; y < picture->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
      for (int x = 0; x < picture->w; ++x) {
        if (row[x * 4 + 3] != 255) return false;  // ARGB8888 words: alpha is the last byte
      }
    }
    return true;
  }
  SDL_Texture* textureFor(const ge::Texture2D* texture) {
    auto found = _textures.find(texture);
    if (found != _textures.end()) return found->second;
    SDL_Surface* native = SDL_ConvertSurfaceFormat(texture->getSurface(), SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* made = SDL_CreateTextureFromSurface(_renderer, native);
    SDL_FreeSurface(native);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    _textures.emplace(texture, made);
    return made;
  }
  SDL_Surface* _surface = nullptr;
  SDL_Renderer* _renderer = nullptr;
  std::unordered_map<const ge::Texture2D*, SDL_Texture*> _textures;
  std::vector<Op> _ops;
};

enum class Side { kOurs, kSdl, kMemcpy };

void rangeFrame(benchmark::State& state, Side side) {
  Range range(static_cast<int>(state.range(0)), side == Side::kOurs ? static_cast<int>(state.range(1)) : 1);
  if (!range.ok()) return state.SkipWithError("the range did not build");
  state.counters["shells"] = range.shellsInFlight;
  if (side == Side::kOurs) {
    for (auto _ : state) range.draw();
    return;
  }
  ge::FrameRecord recorder;
  recorder.beginFrame(ge::Color4B(0, 0, 0, 255));
  range.scene()->visit(recorder, ge::AffineTransform::IDENTITY, 255, ge::Color3B::WHITE);
  recorder.endFrame();
  if (clips(recorder)) return state.SkipWithError("the frame clips: the anchor does not");
  Anchor bare(inOutputPixels(recorder, range.renderer()));
  state.counters["touched_MB"] = bare.bytesTouched / 1e6;
  if (side == Side::kSdl) {
    for (auto _ : state) bare.draw();
    state.counters["quads"] = bare.quads();
    state.counters["turned"] = bare.turned();
    state.counters["scaled"] = bare.scaled;
    state.counters["cleared"] = bare.clears;
    state.counters["not_copies"] = bare.skipped;
    return;
  }
  // Half the bytes copied: a memcpy reads each byte it writes.
  const auto size = static_cast<size_t>(bare.bytesTouched / 2);
  AlignedBytes from(size), to(size);
  for (auto _ : state) {
    std::memcpy(to.bytes.get(), from.bytes.get(), size);
    benchmark::ClobberMemory();
  }
}

void BM_RangeFrameDrawn(benchmark::State& state) { rangeFrame(state, Side::kOurs); }
void BM_RangeFrameAnchorSdlCopies(benchmark::State& state) { rangeFrame(state, Side::kSdl); }
void BM_RangeFrameLimitMemcpyOfItsBytes(benchmark::State& state) { rangeFrame(state, Side::kMemcpy); }
BENCHMARK(BM_RangeFrameDrawn)
    ->ArgNames({"shells", "density"})
    ->ArgsProduct({{0, 30}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeFrameAnchorSdlCopies)->ArgName("shells")->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeFrameLimitMemcpyOfItsBytes)->ArgName("shells")->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
