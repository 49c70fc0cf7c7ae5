#include "render/WindowRenderer.h"

#include <algorithm>
#include <string_view>

#include "core/Log.h"

namespace ge {
namespace {

SDL_Point windowSize(SDL_Window* window) {
  SDL_Point size{0, 0};
  if (window != nullptr) SDL_GetWindowSize(window, &size.x, &size.y);
  return size;
}

bool driverChosenByHint() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return driver != nullptr && *driver != '\0';
}

// The GL_RENDERER of an OpenGL renderer's context when that names a GL drawn
// on the processor; empty for any other renderer. SDL leaves the renderer's
// context current once made.
std::string softwareGlName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return {};
  if (std::string_view(info.name).rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return {};
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr || !isSoftwareGlName(name)) return {};
  return name;
}

}  // namespace

bool isSoftwareGlName(std::string_view glRenderer) {
  for (std::string_view drawnOnProcessor : {"llvmpipe", "softpipe", "swrast"}) {
    if (glRenderer.find(drawnOnProcessor) != std::string_view::npos) return true;
  }
  return false;
}

SDL_Point fitWindowSize(SDL_Point wanted, SDL_Point bounds) {
  if (wanted.x <= bounds.x && wanted.y <= bounds.y) return wanted;
  if (wanted.x <= 0 || wanted.y <= 0 || bounds.x <= 0 || bounds.y <= 0) return wanted;
  // Width-bound or height-bound, whichever bites; the other side rounds down
  // so that the window never reaches past the display.
  if (static_cast<long long>(wanted.x) * bounds.y >= static_cast<long long>(wanted.y) * bounds.x) {
    return {bounds.x, std::max(1, static_cast<int>(static_cast<long long>(wanted.y) * bounds.x / wanted.x))};
  }
  return {std::max(1, static_cast<int>(static_cast<long long>(wanted.x) * bounds.y / wanted.y)), bounds.y};
}

WindowRenderer::WindowRenderer(SDL_Window* window, GLView& view) : WindowRenderer(window, false, view) {}

WindowRenderer::WindowRenderer(const std::string& title, GLView& view)
    : WindowRenderer(makeWindow(title, view), true, view) {}

WindowRenderer::WindowRenderer(SDL_Window* window, bool owned, GLView& view)
    : _window(window, WindowCloser{owned}),
      _backend(makeRenderer(window), view, [this] { return outputSurface(); }) {
  SDL_RendererInfo info{};
  _accelerated = isValid() && SDL_GetRendererInfo(_backend.getSdlRenderer(), &info) == 0 &&
                 (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  const SDL_Point size = windowSize(window);
  if (size.x > 0 && size.y > 0) view.setWindowSize(static_cast<float>(size.x), static_cast<float>(size.y));
}

WindowRenderer::~WindowRenderer() = default;

void WindowRenderer::beginFrame(Color4B clearColor) {
  _backend.updateOutputSize();
  _frame.beginFrame(clearColor);
  // Where design points land: two points place the view's scale and flip.
  const SDL_FPoint origin = _backend.toPixels({0, 0}), unit = _backend.toPixels({1, 1});
  _frame.setPlacement({static_cast<float>(_backend.getPixelsWide()), static_cast<float>(_backend.getPixelsHigh()),
                       origin.x, origin.y, unit.x, unit.y});
}

void WindowRenderer::drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                                   const int* indices, int indexCount) {
  _frame.drawTriangles(texture, vertices, vertexCount, indices, indexCount);
}

void WindowRenderer::pushClip(const Rect& worldRect) { _frame.pushClip(worldRect); }

void WindowRenderer::popClip() { _frame.popClip(); }

Image WindowRenderer::readFrame() {
  _frame.replay(_backend);
  return _backend.readFrame();
}

void WindowRenderer::endFrame() {
  if (!isValid()) return;
  if (!_redraw && _screenshotPath.empty() && _frame == _shown) {
    ++_unchanged;
    return;
  }
  _frame.replay(_backend);
  if (!_screenshotPath.empty()) {
    const bool ok = _backend.saveScreenshot(_screenshotPath);
    _screenshotPath.clear();
    if (auto done = std::exchange(_screenshotDone, {})) done(ok);
  }
  SDL_RenderPresent(_backend.getSdlRenderer());
  std::swap(_frame, _shown);
  _redraw = false;
  ++_presented;
}

SDL_Surface* WindowRenderer::outputSurface() const {
  if (_accelerated || _window == nullptr) return nullptr;
  return SDL_GetWindowSurface(_window.get());
}

void WindowRenderer::requestScreenshot(const std::string& path, std::function<void(bool)> done) {
  _screenshotPath = path;
  _screenshotDone = std::move(done);
}

// Accelerated first; a machine without a GPU (or a display server that gives
// none) still gets a picture from the software renderer. An "accelerated"
// OpenGL that Mesa draws on the processor is slower than SDL's own software
// renderer on the window surface, so that one is taken instead, unless
// SDL_RENDER_DRIVER names the driver to use.
SDL_Renderer* WindowRenderer::makeRenderer(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer != nullptr && !driverChosenByHint()) {
    const std::string drawnBy = softwareGlName(renderer);
    if (!drawnBy.empty()) {
      SDL_DestroyRenderer(renderer);
      // Otherwise SDL shows the window surface through a texture of that same
      // GL, which costs about as much as drawing with it.
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      logMachine(LogPriority::Info, "RENDER",
                 "the window's OpenGL is drawn on the processor (%s): SDL's software renderer draws the window "
                 "instead",
                 drawnBy.c_str());
    }
  }
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    logAt(LogPriority::Error, "RENDER", "cannot make a renderer for the window: %s", SDL_GetError());
  }
  return renderer;
}

SDL_Window* WindowRenderer::makeWindow(const std::string& title, GLView& view) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    logAt(LogPriority::Error, "RENDER", "cannot start SDL video: %s", SDL_GetError());
    return nullptr;
  }
  const Size& frame = view.getFrameSize();
  const SDL_Point wanted{static_cast<int>(frame.width), static_cast<int>(frame.height)};
  SDL_Point size = wanted;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    size = fitWindowSize(wanted, {usable.w, usable.h});
    if (size.x != wanted.x || size.y != wanted.y) {
      logMachine(LogPriority::Info, "RENDER",
                 "a %dx%d window does not fit the %dx%d display: opened at %dx%d, scaled down", wanted.x, wanted.y,
                 usable.w, usable.h, size.x, size.y);
    }
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                        size.y, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) logAt(LogPriority::Error, "RENDER", "cannot open a window: %s", SDL_GetError());
  return window;
}

}  // namespace ge
