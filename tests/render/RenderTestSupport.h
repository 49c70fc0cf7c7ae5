#pragma once
// Fixtures for drawing tests: a 1280 x 720 design on an off-screen surface of
// any pixel size, solid-colour pictures made in memory, and pixel comparison
// with a tolerance for blending round-off.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/GLView.h"
#include "core/Log.h"
#include "core/Node.h"
#include "render/OffscreenRenderer.h"
#include "resources/Image.h"
#include "resources/Texture2D.h"

namespace ge {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "{" << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height << "}";
}
}  // namespace ge

namespace ge::rendertest {

inline constexpr Color4B kBlack{0, 0, 0, 255};
inline constexpr Color4B kRed{255, 0, 0, 255};
inline constexpr Color4B kGreen{0, 255, 0, 255};
inline constexpr Color4B kBlue{0, 0, 255, 255};
inline constexpr Color4B kWhite{255, 255, 255, 255};

// A picture whose pixels come from `colorAt(x, y)` (y counted from the top).
template <class F>
Image makeImage(int w, int h, F colorAt) {
  SurfacePtr surface = makeRGBA32Surface(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < w; ++x) {
      const Color4B c = colorAt(x, y);
      uint8_t* p = row + x * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  return Image(std::move(surface));
}

inline Texture2D* solidTexture(int w, int h, Color4B color, const std::string& key = "solid") {
  return Texture2D::createWithImage(makeImage(w, h, [&](int, int) { return color; }), key);
}

inline bool nearRect(const Rect& a, const Rect& b, float tolerance = 0.01f) {
  auto d = [&](float x, float y) { return std::abs(x - y) <= tolerance; };
  return d(a.origin.x, b.origin.x) && d(a.origin.y, b.origin.y) && d(a.size.width, b.size.width) &&
         d(a.size.height, b.size.height);
}

inline bool near(Color4B a, Color4B b, int tolerance = 3) {
  auto d = [&](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)) <= tolerance; };
  return d(a.r, b.r) && d(a.g, b.g) && d(a.b, b.b) && d(a.a, b.a);
}

// Design 1280 x 720 (fixed height) on a surface of `pixels`; draw() renders a
// node tree the way the Director does, on a black background.
class Canvas {
 public:
  explicit Canvas(Size pixels = {1280, 720}) {
    _view = GLView::createWithFrameSize("test", pixels);
    _view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
    renderer = std::make_shared<OffscreenRenderer>(int(pixels.width), int(pixels.height), *_view);
  }

  void draw(Node* root, Color4B clear = kBlack) {
    renderer->beginFrame(clear);
    root->visit(*renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    renderer->endFrame();
  }

  // A design point's pixel (rounded down, origin top-left).
  Color4B at(Vec2 designPoint) {
    SDL_FPoint p = renderer->toPixels(designPoint);
    return renderer->readPixel(int(p.x), int(p.y));
  }

  // Pixels of a design-space row (y fixed) whose colour is near `color`.
  int countAlongX(float y, float x0, float x1, Color4B color) {
    int count = 0;
    for (float x = x0 + 0.5f; x < x1; x += 1) count += near(at({x, y}), color) ? 1 : 0;
    return count;
  }

  GLView& view() { return *_view; }
  std::shared_ptr<OffscreenRenderer> renderer;

 private:
  RefPtr<GLView> _view;
};

// Collects every engine log line while alive.
class LogLines {
 public:
  LogLines() {
    _previous = setLogSink([this](LogPriority, std::string_view, std::string_view text) { _lines.emplace_back(text); });
  }
  ~LogLines() { setLogSink(_previous); }
  bool contains(const std::string& fragment) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  }

 private:
  LogSink _previous;
  std::vector<std::string> _lines;
};

}  // namespace ge::rendertest
