#include "render/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "render/detail/DrawCall.h"
#include "render/detail/SentTriangles.h"
#include "render/detail/TriangleFill.h"
#include "resources/PngWriter.h"
#include "resources/Texture2D.h"

namespace ge {
using namespace detail;
namespace {

SDL_Color toSdl(Color4B c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

// The whole pixels between two corners, each edge on the nearest pixel edge.
SDL_Rect roundedRect(SDL_FPoint a, SDL_FPoint b) {
  const int left = static_cast<int>(std::lround(std::fmin(a.x, b.x)));
  const int right = static_cast<int>(std::lround(std::fmax(a.x, b.x)));
  const int top = static_cast<int>(std::lround(std::fmin(a.y, b.y)));
  const int bottom = static_cast<int>(std::lround(std::fmax(a.y, b.y)));
  return SDL_Rect{left, top, right - left, bottom - top};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, GLView& view, OutputSurface outputSurface)
    : _renderer(renderer), _outputSurface(std::move(outputSurface)), _view(&view) {
  if (_renderer == nullptr) return;
  updateOutputSize();
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  _software = SDL_GetRendererInfo(_renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  _deletionListener = Texture2D::addDeletionListener([this](const Texture2D* texture) { dropTexture(texture); });
}

SdlRenderer::~SdlRenderer() {
  if (_deletionListener >= 0) Texture2D::removeDeletionListener(_deletionListener);
  for (auto& [texture, uploaded] : _textures) SDL_DestroyTexture(uploaded);
  if (_renderer != nullptr) SDL_DestroyRenderer(_renderer);
}

void SdlRenderer::updateOutputSize() {
  if (_renderer != nullptr) SDL_GetRendererOutputSize(_renderer, &_width, &_height);
}

void SdlRenderer::beginFrame(Color4B clearColor) {
  updateOutputSize();
  _batchVertices.clear();
  _batchIndices.clear();
  _batchCopies.clear();
  _batchTexture = nullptr;
  _batches = 0;
  _turnedCopyCount = 0;
  _uprightCopyCount = 0;
  _plainCopyCount = 0;
  _stretchedCopyCount = 0;
  _filledTriangleCount = 0;
  _opaqueFrame = clearColor.a == 255;
  _clips.clear();
  _fit = fittedDesign();
  if (_renderer == nullptr) return;
  applyClip();
  SDL_SetRenderDrawColor(_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
  _clearPending = true;
}

// A window of another shape than the frame shows it with bars beside it;
// nothing drawn reaches into them, however far a node reaches past the
// design area, so they keep the clear colour. None when the design area
// fills the output (its rounded-up width may pass the edge by under a pixel).
std::optional<SDL_Rect> SdlRenderer::fittedDesign() const {
  const SDL_FPoint a = toPixels(Vec2::ZERO);
  const Size design = _view->getDesignResolutionSize();
  const SDL_FPoint b = toPixels(Vec2(design.width, design.height));
  const SDL_Rect output{0, 0, _width, _height};
  SDL_Rect fit = roundedRect(a, b);
  if (!SDL_IntersectRect(&output, &fit, &fit)) fit = SDL_Rect{0, 0, 0, 0};
  if (SDL_RectEquals(&fit, &output)) return std::nullopt;
  return fit;
}

const SDL_Rect* SdlRenderer::currentClip() const {
  if (!_clips.empty()) return &_clips.back();
  return _fit ? &*_fit : nullptr;
}

// Most frames start with an opaque background over the whole output (the
// range, the menus): clearing first would write every pixel once more for
// nothing, a tenth of a range frame. The clear waits for the first call that
// draws, and is left out when that call overwrites every pixel.
void SdlRenderer::clearUnlessCovered(bool covered) {
  if (!_clearPending) return;
  _clearPending = false;
  if (covered) return;
  // A clear ignores the clip; whatever was pushed before the first call stays.
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_RenderClear(_renderer);
  applyClip();
}

// An opaque picture, neither tinted nor faded, copied upright over every
// pixel of the output: whatever was there before does not show.
bool SdlRenderer::coversOutput() const {
  constexpr DrawFlags kNeeded = kSoftware | kRectangles | kOneQuad | kTextured | kUpright | kOpaque;
  if ((_call.flags & kNeeded) != kNeeded || (_call.flags & (kTinted | kFaded)) != 0) return false;
  if (currentClip() != nullptr || _call.copies.size() != 1) return false;
  const SDL_FRect& to = _call.copies.front().destination;
  return to.x <= 0 && to.y <= 0 && to.x + to.w >= static_cast<float>(_width) &&
         to.y + to.h >= static_cast<float>(_height);
}

void SdlRenderer::drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
  GE_EXPECT(vertexCount >= 0 && indexCount % 3 == 0, "drawTriangles takes whole triangles");
  if (_renderer == nullptr || vertexCount == 0 || indexCount == 0) return;
  const SDL_Rect* clip = currentClip();
  if (clip != nullptr && (clip->w <= 0 || clip->h <= 0)) return;  // clipped away
  if (allTransparent(vertices, vertexCount)) return;
  _exact.clear();
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    _exact.push_back(SDL_Vertex{toPixels(v.position), toSdl(v.color), {v.texCoord.x, v.texCoord.y}});
  }
  if (outsideView(_exact)) return;
  const CallContext context{_software, _software && ownPixelsAtHand(), _opaqueFrame, drawableArea(),
                            SDL_Rect{0, 0, _width, _height}};
  describe(context, CallPicture{texture ? texture->getSurface() : nullptr, texture && texture->isOpaque()}, _exact,
           indices, indexCount, _call);
  clearUnlessCovered(_clearPending && coversOutput());
  switch (routeFor(_call.flags, _routes)) {
    case Route::kTurnedHere: return drawTurnedHere(texture);
    case Route::kTurnedBySdl: return sendTurnedCopy(texture);
    case Route::kUprightHere: return drawUprightHere(texture);
    case Route::kFillHere: return drawFillHere();
    case Route::kPlainHere: return batchPlainCopies(texture);
    case Route::kStretchedHere: return drawStretchedHere(texture);
    case Route::kFilledHere: return fillTrianglesHere(texture);
    case Route::kTriangles: break;
  }
  batchTriangles(texture, indices, indexCount);
}

void SdlRenderer::batchTriangles(const Texture2D* texture, const int* indices, int indexCount) {
  if (texture != _batchTexture || !_batchCopies.empty()) flush();
  _batchTexture = texture;
  const SendRules rules{_software, texture != nullptr && _software, texture ? texture->getPixelsWide() : 0,
                        texture ? texture->getPixelsHigh() : 0};
  appendSentTriangles(rules, _exact, indices, indexCount, _batchVertices, _batchIndices);
}

// With blending, a triangle whose every corner has alpha 0 leaves every
// pixel as it was (the range's full-screen touch catcher is one).
bool SdlRenderer::allTransparent(const Vertex* vertices, int vertexCount) {
  for (int i = 0; i < vertexCount; ++i) {
    if (vertices[i].color.a != 0) return false;
  }
  return true;
}

// No pixel centre inside the output (or the clip) is covered: nothing to send.
bool SdlRenderer::outsideView(const std::vector<SDL_Vertex>& vertices) const {
  float left = vertices[0].position.x, right = left, top = vertices[0].position.y, bottom = top;
  for (const SDL_Vertex& v : vertices) {
    left = std::fmin(left, v.position.x), right = std::fmax(right, v.position.x);
    top = std::fmin(top, v.position.y), bottom = std::fmax(bottom, v.position.y);
  }
  const SDL_Rect* clip = currentClip();
  const SDL_Rect view = clip == nullptr ? SDL_Rect{0, 0, _width, _height} : *clip;
  // One pixel of margin: the software renderer rounds corners to whole pixels.
  return right < static_cast<float>(view.x) - 1 || left > static_cast<float>(view.x + view.w) + 1 ||
         bottom < static_cast<float>(view.y) - 1 || top > static_cast<float>(view.y + view.h) + 1;
}

// SDL's software renderer blends a see-through fill pixel by pixel through
// generic code (a full-screen dimming layer costs milliseconds); the engine
// does the same sums faster.
void SdlRenderer::drawFillHere() {
  flush();
  const SDL_Rect view = drawableArea();
  SDL_Rect inside{};
  if (!SDL_IntersectRect(&_call.fill, &view, &inside)) return;
  blendFill(ownPixels(), inside, _call.fillColor);
  ++_batches;
}

// The output inside the clip: a clip may reach past the output's edges.
SDL_Rect SdlRenderer::drawableArea() const {
  const SDL_Rect output{0, 0, _width, _height};
  const SDL_Rect* clip = currentClip();
  if (clip == nullptr) return output;
  SDL_Rect inside{};
  if (!SDL_IntersectRect(&output, clip, &inside)) return SDL_Rect{0, 0, 0, 0};
  return inside;
}

// The output's pixels are there to draw into: the backend hands out the
// surface SDL draws into, of the output's size and of a format drawn here.
bool SdlRenderer::ownPixelsAtHand() const {
  SDL_Surface* surface = _outputSurface ? _outputSurface() : nullptr;
  if (surface == nullptr || surface->w != _width || surface->h != _height) return false;
  return pixelTargetOf(surface).pixels != nullptr;
}

// The output's pixels, once SDL has drawn everything sent before.
PixelTarget SdlRenderer::ownPixels() {
  SDL_RenderFlush(_renderer);
  return pixelTargetOf(_outputSurface());
}

void SdlRenderer::drawTurnedHere(const Texture2D* texture) {
  flush();
  copyTurned(ownPixels(), drawableArea(), texture->getSurface(), _call.copies.front());
  ++_batches;
  ++_turnedCopyCount;
}

// Where the engine cannot draw into the output, SDL's rotated copy of a
// turned rectangle is still about three times cheaper than its triangles.
void SdlRenderer::sendTurnedCopy(const Texture2D* texture) {
  flush();
  SDL_Texture* made = textureFor(texture);
  if (made == nullptr) return;
  const RectCopy& copy = _call.copies.front();
  SDL_SetTextureColorMod(made, copy.color.r, copy.color.g, copy.color.b);
  SDL_SetTextureAlphaMod(made, copy.color.a);
  SDL_RenderCopyExF(_renderer, made, &copy.source, &copy.destination, copy.angle.degrees(), nullptr, copy.flip);
  SDL_SetTextureColorMod(made, 255, 255, 255);
  SDL_SetTextureAlphaMod(made, 255);
  ++_batches;
  ++_turnedCopyCount;
}

// Runs of plain copies of one picture (a sheet's sprites) are drawn when the
// run ends, as a run of triangles is sent.
void SdlRenderer::batchPlainCopies(const Texture2D* texture) {
  if (texture != _batchTexture || !_batchIndices.empty()) flush();
  _batchTexture = texture;
  const bool opaque = (_call.flags & kOpaque) != 0;
  for (const RectCopy& copy : _call.copies) _batchCopies.push_back(PlainCopy{copy, opaque});
}

void SdlRenderer::drawPlainCopies() {
  const PixelTarget target = ownPixels();
  const SDL_Rect area = drawableArea();
  for (const PlainCopy& plain : _batchCopies) {
    copyUpright(target, area, _batchTexture->getSurface(), plain.copy, plain.opaque);
  }
  _plainCopyCount += static_cast<int>(_batchCopies.size());
  _batchCopies.clear();
  ++_batches;
}

// A call may hold several rectangles (a nine-slice picture): all of them are
// drawn here, texel for texel and sum for sum as SDL would.
void SdlRenderer::drawUprightHere(const Texture2D* texture) {
  flush();
  const PixelTarget target = ownPixels();
  const SDL_Rect area = drawableArea();
  const bool opaque = (_call.flags & kOpaque) != 0;
  for (const RectCopy& copy : _call.copies) copyUpright(target, area, texture->getSurface(), copy, opaque);
  ++_batches;
  _uprightCopyCount += static_cast<int>(_call.copies.size());
}

// Mirrored copies and those the clip or the output's edges cut, as SDL
// would draw them from a picture of its own; the upright ones of a call that
// lie inside the clip as drawUprightHere draws them.
void SdlRenderer::drawStretchedHere(const Texture2D* texture) {
  flush();
  const PixelTarget target = ownPixels();
  const SDL_Rect area = drawableArea();
  const bool opaque = (_call.flags & kOpaque) != 0;
  for (const RectCopy& copy : _call.copies) {
    if (!copyUpright(target, area, texture->getSurface(), copy, opaque)) {
      copyStretchedFirst(target, area, texture->getSurface(), copy, opaque);
    }
  }
  ++_batches;
  _stretchedCopyCount += static_cast<int>(_call.copies.size());
}

// In the order sent, as SDL fills them.
void SdlRenderer::fillTrianglesHere(const Texture2D* texture) {
  flush();
  const PixelTarget target = ownPixels();
  const SDL_Rect area = drawableArea();
  const std::vector<SDL_Vertex>& v = _call.sentVertices;
  const std::vector<int>& sent = _call.sentIndices;
  for (size_t i = 0; i + 2 < sent.size(); i += 3) {
    const SDL_Vertex* const corners[3] = {&v[sent[i]], &v[sent[i + 1]], &v[sent[i + 2]]};
    fillTriangle(target, area, texture->getSurface(), corners);
  }
  ++_batches;
  _filledTriangleCount += static_cast<int>(sent.size() / 3);
}

void SdlRenderer::pushClip(const Rect& worldRect) {
  flush();
  const SDL_FPoint a = toPixels(worldRect.origin);
  const SDL_FPoint b = toPixels(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
  SDL_Rect clip = roundedRect(a, b);
  if (const SDL_Rect* below = currentClip()) {
    SDL_Rect inner{};
    if (!SDL_IntersectRect(below, &clip, &inner)) inner = SDL_Rect{0, 0, 0, 0};
    clip = inner;
  }
  if (clip.w < 0 || clip.h < 0) clip = SDL_Rect{0, 0, 0, 0};
  _clips.push_back(clip);
  applyClip();
}

void SdlRenderer::popClip() {
  GE_EXPECT(!_clips.empty(), "popClip without pushClip");
  flush();
  if (!_clips.empty()) _clips.pop_back();
  applyClip();
}

void SdlRenderer::endFrame() { drawQueued(); }

void SdlRenderer::drawQueued() {
  clearUnlessCovered(false);
  flush();
  if (_renderer != nullptr) SDL_RenderFlush(_renderer);
}

Image SdlRenderer::readFrame() {
  drawQueued();
  if (_renderer == nullptr) return {};
  SurfacePtr frame = makeRGBA32Surface(_width, _height);
  if (!frame) return {};
  if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, frame->pixels, frame->pitch) != 0) {
    logAt(LogPriority::Error, "RENDER", "cannot read the frame: %s", SDL_GetError());
    return {};
  }
  return Image(std::move(frame));
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
  drawQueued();
  constexpr int kBandRows = 32;
  SurfacePtr band = _renderer ? makeRGBA32Surface(_width, std::min(kBandRows, _height)) : nullptr;
  bool ok = band != nullptr;
  if (ok) {
    PngWriter png(path, _width, _height);
    for (int top = 0; ok && top < _height; top += kBandRows) {
      const SDL_Rect rows{0, top, _width, std::min(kBandRows, _height - top)};
      ok = SDL_RenderReadPixels(_renderer, &rows, SDL_PIXELFORMAT_RGBA32, band->pixels, band->pitch) == 0;
      if (!ok) logAt(LogPriority::Error, "RENDER", "cannot read the frame: %s", SDL_GetError());
      ok = ok && png.writeRows(static_cast<const uint8_t*>(band->pixels), band->pitch, rows.h);
    }
    ok = ok && png.finish();
  }
  if (!ok) logAt(LogPriority::Error, "RENDER", "cannot write the screenshot %s", path.c_str());
  return ok;
}

// The view's own transform places design points in the window, the one that
// touches are read back through; the output may have more pixels than the
// window has units (a high-density window), which scales once more.
SDL_FPoint SdlRenderer::toPixels(Vec2 point) const {
  const Size window = _view->getWindowSize();
  const float fx = window.width > 0 ? _width / window.width : 1.0f;
  const float fy = window.height > 0 ? _height / window.height : 1.0f;
  const Vec2 at = _view->pointsToPixels(point);
  return SDL_FPoint{at.x * fx, at.y * fy};
}

void SdlRenderer::flush() {
  if (!_batchCopies.empty()) return drawPlainCopies();
  if (_batchIndices.empty() || _renderer == nullptr) {
    _batchVertices.clear();
    _batchIndices.clear();
    return;
  }
  SDL_Texture* texture = _batchTexture ? textureFor(_batchTexture) : nullptr;
  if (_batchTexture == nullptr || texture != nullptr) {
    const bool copyOnly = texture != nullptr && drawsOpaque(_batchTexture, _batchVertices);
    if (copyOnly) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(_renderer, texture, _batchVertices.data(), static_cast<int>(_batchVertices.size()),
                       _batchIndices.data(), static_cast<int>(_batchIndices.size()));
    if (copyOnly) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++_batches;
  }
  _batchVertices.clear();
  _batchIndices.clear();
}

SDL_Texture* SdlRenderer::textureFor(const Texture2D* texture) {
  auto found = _textures.find(texture);
  if (found != _textures.end()) return found->second;
  // The picture is in the software renderer's own format already: SDL copies
  // its rows as they are.
  static_assert(kSoftwareFormat == Texture2D::kPixelFormat);
  SDL_Texture* made = SDL_CreateTextureFromSurface(_renderer, texture->getSurface());
  if (made == nullptr) {
    logAt(LogPriority::Error, "RENDER", "cannot upload texture %s: %s", texture->getKey().c_str(), SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
  _textures.emplace(texture, made);
  return made;
}

// An opaque picture at full alpha over an opaque frame blends to itself:
// SDL's software renderer then copies rows instead of blending each pixel
// (a screen-sized background is most of a frame). Tints still apply.
bool SdlRenderer::drawsOpaque(const Texture2D* texture, const std::vector<SDL_Vertex>& vertices) const {
  if (!_software || !_opaqueFrame || !texture->isOpaque()) return false;
  return std::all_of(vertices.begin(), vertices.end(), [](const SDL_Vertex& v) { return v.color.a == 255; });
}

// A texture may die in the middle of a batch (a label re-rendered while the
// frame is drawn): what was queued with it is sent first.
void SdlRenderer::dropTexture(const Texture2D* texture) {
  if (texture == _batchTexture) {
    flush();
    _batchTexture = nullptr;
  }
  auto found = _textures.find(texture);
  if (found == _textures.end()) return;
  SDL_DestroyTexture(found->second);
  _textures.erase(found);
}

void SdlRenderer::applyClip() {
  if (_renderer == nullptr) return;
  SDL_RenderSetClipRect(_renderer, currentClip());
}

}  // namespace ge
