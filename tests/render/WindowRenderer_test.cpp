// The window backend under SDL's dummy video driver (no display): it still
// opens a window, draws, writes the shown frame as PNG, and leaves a frame
// like the one shown unpresented. The dummy driver
// rather than the offscreen one, which loads EGL and leaks from it at exit.

#include "render/WindowRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "render/RenderTestSupport.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

using namespace rendertest;

class WindowRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    view = GLView::createWithFrameSize("window", Size(640, 360));
    view->setDesignResolutionSize(1280, 720, ResolutionPolicy::FIXED_HEIGHT);
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  RefPtr<GLView> view;
};

TEST_F(WindowRendererTest, DrawsIntoItsOwnWindowAndWritesTheShownFrame) {
  WindowRenderer renderer("test", *view);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_FALSE(renderer.isAccelerated());  // no GPU here: the software fallback
  int w = 0, h = 0;
  SDL_GetWindowSize(renderer.getWindow(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);

  RefPtr<Sprite> sprite = Sprite::createWithTexture(solidTexture(40, 40, kGreen));
  sprite->setPosition(200, 100);  // design points; the frame is half the design size
  const std::string path = (std::filesystem::temp_directory_path() / "ge-window-shot.png").string();
  bool written = false;
  renderer.requestScreenshot(path, [&](bool ok) { written = ok; });
  renderer.beginFrame(kBlack);
  sprite->visit(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  renderer.endFrame();
  ASSERT_TRUE(written);

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(path);
  Image shot = Image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
  ASSERT_FALSE(shot.isNull());
  ASSERT_EQ(shot.getWidth(), renderer.backend().getPixelsWide());
  const SDL_FPoint centre = renderer.backend().toPixels({200, 100});
  const auto* p = static_cast<const uint8_t*>(shot.getSurface()->pixels) +
                  int(centre.y) * shot.getSurface()->pitch + int(centre.x) * 4;
  EXPECT_EQ(Color4B(p[0], p[1], p[2], 255), kGreen);
}

TEST_F(WindowRendererTest, ScreenshotIsTakenOnceOnly) {
  WindowRenderer renderer("test", *view);
  ASSERT_TRUE(renderer.isValid());
  int calls = 0;
  const std::string path = (std::filesystem::temp_directory_path() / "ge-window-once.png").string();
  renderer.requestScreenshot(path, [&](bool) { ++calls; });
  for (int i = 0; i < 3; ++i) {
    renderer.beginFrame(kBlack);
    renderer.endFrame();
  }
  std::filesystem::remove(path);
  EXPECT_EQ(calls, 1);
}

Color4B pixelAt(const Image& image, int x, int y) {
  const auto* p = static_cast<const uint8_t*>(image.getSurface()->pixels) + y * image.getSurface()->pitch + x * 4;
  return Color4B(p[0], p[1], p[2], 255);
}

// After the window is resized, what is drawn under a window point is what a
// touch at that point reads as its design point: one transform for both.
TEST_F(WindowRendererTest, ResizedWindowDrawsWhereTouchesAreRead) {
  const struct {
    const char* what;
    int width, height;
    SDL_Point bar;  // a window point outside the fitted frame, or {-1, -1}
  } cases[] = {{"smaller", 480, 270, {-1, -1}},
               {"larger", 800, 450, {-1, -1}},
               {"taller, bars above and below", 640, 600, {320, 20}},
               {"wider, bars left and right", 900, 360, {40, 180}}};
  WindowRenderer renderer("test", *view);
  ASSERT_TRUE(renderer.isValid());
  RefPtr<Sprite> sprite = Sprite::createWithTexture(solidTexture(80, 80, kGreen));
  sprite->setPosition(300, 200);
  for (const auto& c : cases) {
    SDL_SetWindowSize(renderer.getWindow(), c.width, c.height);
    view->setWindowSize(static_cast<float>(c.width), static_cast<float>(c.height));
    renderer.beginFrame(kBlack);
    sprite->visit(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    Image frame = renderer.readFrame();
    renderer.endFrame();
    ASSERT_FALSE(frame.isNull()) << c.what;
    ASSERT_EQ(frame.getWidth(), c.width) << c.what;
    // the sprite's centre and a point just outside it, where a touch would be read
    for (const Vec2 design : {Vec2(300, 200), Vec2(300, 250)}) {
      const Vec2 window = view->pointsToPixels(design);
      const Vec2 read = view->pixelsToPoints(window);
      EXPECT_NEAR(read.x, design.x, 1e-3) << c.what;
      EXPECT_NEAR(read.y, design.y, 1e-3) << c.what;
      const bool inside = design.y < 240;
      EXPECT_EQ(pixelAt(frame, int(window.x), int(window.y)), inside ? kGreen : kBlack) << c.what;
    }
    if (c.bar.x >= 0) {
      EXPECT_EQ(pixelAt(frame, c.bar.x, c.bar.y), kBlack) << c.what;
    }
  }
}

TEST(WindowFitTest, LargerThanTheDisplayIsScaledDownKeepingItsAspect) {
  const struct {
    SDL_Point wanted, bounds, fitted;
  } cases[] = {{{1280, 720}, {1280, 800}, {1280, 720}},   // fits: unchanged
               {{2400, 1080}, {1280, 800}, {1280, 576}},  // too wide
               {{1000, 1600}, {1280, 800}, {500, 800}},   // too tall
               {{3000, 1000}, {1280, 800}, {1280, 426}},  // the other side rounds down
               {{1280, 801}, {1280, 800}, {1278, 800}}};
  for (const auto& c : cases) {
    const SDL_Point got = fitWindowSize(c.wanted, c.bounds);
    EXPECT_EQ(got.x, c.fitted.x) << c.wanted.x << "x" << c.wanted.y;
    EXPECT_EQ(got.y, c.fitted.y) << c.wanted.x << "x" << c.wanted.y;
  }
}

TEST(SoftwareGlTest, MesaGlsDrawnOnTheProcessorAreToldFromHardware) {
  const struct {
    const char* glRenderer;
    bool drawnOnProcessor;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
               {"softpipe", true},
               {"Software Rasterizer (swrast)", true},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
               {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
               {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isSoftwareGlName(c.glRenderer), c.drawnOnProcessor) << c.glRenderer;
}

// A menu at rest draws the same calls every frame: only a change, a lost
// window content or a screenshot rasterises and presents again.
TEST_F(WindowRendererTest, AFrameLikeTheOneShownIsNotPresentedAgain) {
  WindowRenderer renderer("test", *view);
  ASSERT_TRUE(renderer.isValid());
  RefPtr<Node> root = Node::create();
  Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, kGreen));
  sprite->setPosition(200, 100);
  root->addChild(sprite);
  Color4B clear = kBlack;
  bool clipped = false;
  auto frame = [&] {
    renderer.beginFrame(clear);
    if (clipped) renderer.pushClip(Rect(0, 0, 300, 300));
    root->visit(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    if (clipped) renderer.popClip();
    renderer.endFrame();
  };
  const std::string path = (std::filesystem::temp_directory_path() / "ge-window-unchanged.png").string();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool presented;
  };
  const Step steps[] = {
      {"the first frame", [] {}, true},
      {"nothing changed", [] {}, false},
      {"still nothing", [] {}, false},
      {"the sprite moved", [&] { sprite->setPosition(201, 100); }, true},
      {"at rest again", [] {}, false},
      {"another picture of the same size", [&] { sprite->setTexture(solidTexture(40, 40, kRed)); }, true},
      {"the sprite faded", [&] { sprite->setOpacity(200); }, true},
      {"another clear colour", [&] { clear = kBlue; }, true},
      {"a clip", [&] { clipped = true; }, true},
      {"the window content was lost", [&] { renderer.redrawNextFrame(); }, true},
      {"a screenshot", [&] { renderer.requestScreenshot(path); }, true},
      {"at rest after all that", [] {}, false},
  };
  long presented = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    frame();
    presented += step.presented ? 1 : 0;
    EXPECT_EQ(renderer.getPresentedFrames(), presented);
  }
  EXPECT_EQ(renderer.getUnchangedFrames(), 4);
  std::filesystem::remove(path);
}

// The window's software renderer draws into the window's own surface, so a
// turned tinted picture and a see-through fill are drawn there by the engine
// itself, exactly as the off-screen backend draws them.
TEST_F(WindowRendererTest, DrawsTurnedAndSeeThroughPicturesAsTheOffscreenBackendDoes) {
  RefPtr<Node> root = Node::create();
  Sprite* backdrop = Sprite::createWithTexture(solidTexture(64, 64, Color4B(200, 150, 100, 255)));
  backdrop->setPosition(640, 360);
  backdrop->setScale(30);
  root->addChild(backdrop);
  Sprite* turned = Sprite::createWithTexture(solidTexture(90, 60, Color4B(255, 255, 255, 200)));
  turned->setPosition(500, 300);
  turned->setScale(3);
  turned->setRotation(17);
  turned->setColor(Color3B(255, 196, 64));
  turned->setOpacity(90);
  root->addChild(turned);
  root->addChild(LayerColor::create(Color4B(0, 0, 40, 100), 700, 400));

  WindowRenderer window("test", *view);
  ASSERT_TRUE(window.isValid());
  window.beginFrame(kBlack);
  root->visit(window, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  const Image drawnInWindow = window.readFrame();
  window.endFrame();
  EXPECT_EQ(window.backend().getTurnedCopyCount(), 1);

  Canvas canvas(Size(640, 360));
  canvas.draw(root.get());
  const Image drawnOffscreen = canvas.renderer->readFrame();
  ASSERT_FALSE(drawnInWindow.isNull());
  ASSERT_FALSE(drawnOffscreen.isNull());
  const SDL_Surface* a = drawnInWindow.getSurface();
  const SDL_Surface* b = drawnOffscreen.getSurface();
  ASSERT_EQ(a->w, b->w);
  ASSERT_EQ(a->h, b->h);
  int differing = 0;
  for (int y = 0; y < a->h; ++y) {
    differing += std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                             static_cast<const uint8_t*>(b->pixels) + y * b->pitch, a->w * 4) != 0;
  }
  EXPECT_EQ(differing, 0) << "rows that differ";
}

// Code that holds the window as any renderer it can read back from (a
// screenshot helper) reads the frame with what was recorded drawn, not the
// output as it was before.
TEST_F(WindowRendererTest, ReadThroughTheReadingInterfaceTheFrameHasItsCallsDrawn) {
  WindowRenderer window("test", *view);
  ASSERT_TRUE(window.isValid());
  RefPtr<Sprite> sprite = Sprite::createWithTexture(solidTexture(80, 80, kGreen));
  sprite->setPosition(300, 200);
  ReadableRenderer& readable = window;
  readable.beginFrame(kBlack);
  sprite->visit(readable, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  const Image frame = readable.readFrame();
  readable.endFrame();
  ASSERT_FALSE(frame.isNull());
  const Vec2 centre = view->pointsToPixels({300, 200});
  EXPECT_EQ(pixelAt(frame, int(centre.x), int(centre.y)), kGreen);
}

TEST_F(WindowRendererTest, CallersWindowIsLeftOpen) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  SDL_Window* window = SDL_CreateWindow("mine", 0, 0, 320, 180, 0);
  ASSERT_NE(window, nullptr);
  {
    WindowRenderer renderer(window, *view);
    EXPECT_TRUE(renderer.isValid());
  }
  EXPECT_NE(SDL_GetWindowID(window), 0u);  // still a live window
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace ge
