// Pixels drawn by the off-screen backend: placement, transforms, opacity,
// clipping and screenshots.

#include "render/OffscreenRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Director.h"
#include "core/Scene.h"
#include "render/RenderTestSupport.h"
#include "resources/Image.h"
#include "testing/HeadlessDriver.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

using namespace rendertest;

// Gives each test its own canvas and a root node made on first use. The root is held by the
// fixture, and sprites added through addSprite are kept alive by it, so tests can work with bare
// pointers.
class OffscreenTest : public ::testing::Test {
 protected:
  Node* root() {
    if (!_root) _root = Node::create();
    return _root.get();
  }
  Sprite* addSprite(Texture2D* texture, Vec2 position) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(position);
    root()->addChild(sprite);
    return sprite;
  }
  Canvas canvas;
  RefPtr<Node> _root;
};

TEST_F(OffscreenTest, SpriteColoursThePixelsOfItsBoxOnly) {
  addSprite(solidTexture(20, 10, kRed), {100, 200});  // anchor in the middle: x 90..110, y 195..205
  canvas.draw(root());
  EXPECT_EQ(canvas.at({100, 200}), kRed);
  // Samples half a point inside two opposite corners; the black checks lie half a point outside
  // the edges. An error of one pixel in size or place would show.
  EXPECT_EQ(canvas.at({90.5f, 195.5f}), kRed);
  EXPECT_EQ(canvas.at({109.5f, 204.5f}), kRed);
  EXPECT_EQ(canvas.at({89.5f, 200}), kBlack);
  EXPECT_EQ(canvas.at({110.5f, 200}), kBlack);
  EXPECT_EQ(canvas.at({100, 205.5f}), kBlack);
  // Design y grows upwards: the sprite is 200 points above the bottom edge.
  EXPECT_EQ(canvas.renderer->readPixel(100, 720 - 200), kRed);
}

TEST_F(OffscreenTest, HiddenNodeAndItsChildrenAreNotDrawn) {
  Sprite* parent = addSprite(solidTexture(10, 10, kRed), {50, 50});
  Sprite* child = Sprite::createWithTexture(solidTexture(10, 10, kGreen));
  // Relative to the parent's lower left corner. The parent is 10 by 10 and centred on (50, 50), so
  // that corner is (45, 45) and the child's centre falls on (145, 50).
  child->setPosition(100, 5);
  parent->addChild(child);
  parent->setVisible(false);
  canvas.draw(root());
  EXPECT_EQ(canvas.at({50, 50}), kBlack);
  EXPECT_EQ(canvas.at({145, 50}), kBlack);
  // Draws the same tree again, now visible, to prove that the two sampled points really are where
  // the sprites appear.
  parent->setVisible(true);
  canvas.draw(root());
  EXPECT_EQ(canvas.at({50, 50}), kRed);
  EXPECT_EQ(canvas.at({145, 50}), kGreen);
}

// Left half red, right half blue: shows which way a transform turned it.
Texture2D* halvesTexture() {
  return Texture2D::createWithImage(makeImage(20, 10, [](int x, int) { return x < 10 ? kRed : kBlue; }), "halves");
}

TEST_F(OffscreenTest, RotatedAndScaledParentMovesChildWhereTheTransformSays) {
  Node* parent = Node::create();
  parent->setPosition(400, 300);
  parent->setRotation(90);  // clockwise
  parent->setScale(2);
  root()->addChild(parent);
  Sprite* child = Sprite::createWithTexture(halvesTexture());
  child->setPosition(50, 0);
  parent->addChild(child);
  canvas.draw(root());

  // Checks the computed position first, so a wrong transform can be told apart from wrong drawing.
  const Vec2 centre = child->convertToWorldSpaceAR(Vec2::ZERO);
  EXPECT_NEAR(centre.x, 400, 0.01);  // (50, 0) turned clockwise by 90 and doubled: 100 below
  EXPECT_NEAR(centre.y, 200, 0.01);
  // The picture is 40 x 20 after scaling, turned upright: red (left) now on top.
  for (Vec2 p : {Vec2(392, 218), Vec2(408, 218), Vec2(392, 202), Vec2(408, 202)}) {
    // The red half covers x 390 to 410 and y 200 to 220. The samples sit two points inside its
    // corners, which also catches a picture turned the wrong way.
    EXPECT_EQ(canvas.at(p), kRed) << p.x << "," << p.y;
  }
  for (Vec2 p : {Vec2(392, 198), Vec2(408, 198), Vec2(392, 182), Vec2(408, 182)}) {
    EXPECT_EQ(canvas.at(p), kBlue) << p.x << "," << p.y;
  }
  // One point above the upper edge at y 220.
  EXPECT_EQ(canvas.at({400, 221}), kBlack);
  EXPECT_EQ(canvas.at({411, 200}), kBlack);  // 20 wide after the turn: x 390..410
  EXPECT_EQ(canvas.at({450, 300}), kBlack);  // where the child would be unturned
}

struct OpacityCase {
  uint8_t opacity;
  Color4B expected;  // red over white
};

// Combines the canvas fixture with a parameter, so each opacity runs as a test of its own.
class OffscreenOpacityTest : public OffscreenTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(OffscreenOpacityTest, OpacityBlendsWithWhatIsBelow) {
  // Added before the sprite, so it is drawn first and forms the background for the blend.
  root()->addChild(LayerColor::create(kWhite, 200, 200));
  Sprite* sprite = addSprite(solidTexture(20, 20, kRed), {100, 100});
  sprite->setOpacity(GetParam().opacity);
  canvas.draw(root());
  // At opacity 128 the sprite's share is 128/255, about 0.502. Red stays 255, while green and blue
  // keep 255 * 0.498, about 127. The comparison leaves room for rounding.
  EXPECT_TRUE(near(canvas.at({100, 100}), GetParam().expected)) << canvas.at({100, 100});
}

INSTANTIATE_TEST_SUITE_P(Opacities, OffscreenOpacityTest,
                         ::testing::Values(OpacityCase{255, kRed}, OpacityCase{128, {255, 127, 127, 255}},
                                           OpacityCase{0, kWhite}));

TEST_F(OffscreenTest, CascadedParentOpacityReachesChildren) {
  // A child of the root and not of the half-transparent parent, so the background itself stays
  // opaque.
  root()->addChild(LayerColor::create(kWhite, 200, 200));
  Node* parent = Node::create();
  // The sprite's own opacity is left alone. The 128 can reach it through the parent alone, giving
  // the same blend as the opacity case of 128 above.
  parent->setCascadeOpacityEnabled(true);
  parent->setOpacity(128);
  root()->addChild(parent);
  Sprite* sprite = Sprite::createWithTexture(solidTexture(20, 20, kRed));
  sprite->setPosition(100, 100);
  parent->addChild(sprite);
  canvas.draw(root());
  EXPECT_TRUE(near(canvas.at({100, 100}), {255, 127, 127, 255})) << canvas.at({100, 100});
}

TEST_F(OffscreenTest, NodeColourTintsThePicture) {
  Sprite* sprite = addSprite(solidTexture(20, 20, kWhite), {100, 100});
  // The tint multiplies the texture's colour, and on a white texture the result is the tint
  // itself.
  sprite->setColor(Color3B(0, 128, 255));
  canvas.draw(root());
  EXPECT_TRUE(near(canvas.at({100, 100}), {0, 128, 255, 255})) << canvas.at({100, 100});
}

TEST_F(OffscreenTest, ClipKeepsPixelsOutsideItsRectUntouched) {
  addSprite(solidTexture(200, 200, kRed), {100, 100});  // 0..200 both ways
  auto& r = *canvas.renderer;
  // The frame is driven by hand so that the clips can stand around the visit. Opacity 255 and
  // white leave the sprite's colours unchanged.
  r.beginFrame(kBlack);
  r.pushClip(Rect(50, 50, 100, 100));
  r.pushClip(Rect(100, 0, 200, 120));  // nested: the intersection is x 100..150, y 50..120
  root()->visit(r, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  // Each push needs its own pop before the frame ends.
  r.popClip();
  r.popClip();
  r.endFrame();
  EXPECT_EQ(canvas.at({125, 100}), kRed);
  EXPECT_EQ(canvas.at({75, 100}), kBlack);   // inside the first clip only
  EXPECT_EQ(canvas.at({125, 130}), kBlack);  // inside the first clip only
  EXPECT_EQ(canvas.at({175, 100}), kBlack);  // inside the second clip only
  EXPECT_EQ(canvas.at({10, 10}), kBlack);
}

TEST_F(OffscreenTest, DisjointNestedClipsDrawNothingAndPoppingRestores) {
  Texture2D* red = solidTexture(200, 200, kRed);
  addSprite(red, {100, 100});
  auto& r = *canvas.renderer;
  r.beginFrame(kBlack);
  r.pushClip(Rect(0, 0, 50, 50));
  // The two clips span 0 to 50 and 100 to 150 both ways, so they have no point in common. The
  // sprite covers both areas, which means the black pixels below are the work of the clips.
  r.pushClip(Rect(100, 100, 50, 50));
  root()->visit(r, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  r.popClip();
  r.popClip();
  // Drawn after both pops and far from either clip, so it would be missing if the empty clip were
  // still in force.
  Sprite* after = Sprite::createWithTexture(red);
  after->setPosition(600, 400);
  after->visit(r, AffineTransform::IDENTITY, 255, Color3B::WHITE);
  r.endFrame();
  EXPECT_EQ(canvas.at({25, 25}), kBlack);
  EXPECT_EQ(canvas.at({125, 125}), kBlack);
  EXPECT_EQ(canvas.at({600, 400}), kRed);
}

TEST(OffscreenScaleTest, DesignPointsScaleToTheFrame) {
  Canvas half({640, 360});  // fixed height: scale 0.5 on both axes
  Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, kRed));
  sprite->setPosition(200, 100);  // design 180..220, 80..120 -> pixels 90..110, 300..320 from the top
  half.draw(sprite);
  // The sprite's centre: x is 200 * 0.5 = 100, and y from the top is (720 - 100) * 0.5 = 310. The
  // next two samples lie just outside the left and upper edges.
  EXPECT_EQ(half.renderer->readPixel(100, 310), kRed);
  EXPECT_EQ(half.renderer->readPixel(88, 310), kBlack);
  EXPECT_EQ(half.renderer->readPixel(100, 297), kBlack);
}

// Two upright rectangles sharing an edge that falls between pixels, side by
// side and stacked, plain and textured: every pixel between their outer edges
// is drawn, with no line of background where they meet.
TEST(OffscreenSeamTest, RectanglesSharingAFractionalEdgeLeaveNoGap) {
  struct Case {
    const char* what;
    bool textured;
    bool stacked;  // share a horizontal edge instead of a vertical one
  };
  const Case cases[] = {
      {"plain, side by side", false, false},
      {"plain, stacked", false, true},
      {"textured, side by side", true, false},
      {"textured, stacked", true, true},
  };
  // Outer edges on whole pixels, the shared one between two.
  const float from = 100, middle = 107.8f, to = 120;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas;
    Texture2D* texture = c.textured ? solidTexture(8, 8, kWhite) : nullptr;
    auto rect = [&](float a0, float a1, Color4B color) {
      // a along the split axis, 200..210 across it.
      auto at = [&](float a, float b) { return c.stacked ? Vec2(b, a) : Vec2(a, b); };
      // Stacking swaps the two axes, which mirrors the corners and reverses the winding of the
      // triangles. The same indices serve both layouts, so either winding has to be drawn.
      const Vertex v[4] = {{at(a0, 200), color, {0, 1}}, {at(a1, 200), color, {1, 1}},
                           {at(a0, 210), color, {0, 0}}, {at(a1, 210), color, {1, 0}}};
      static constexpr int kIndices[6] = {0, 1, 2, 1, 3, 2};
      canvas.renderer->drawTriangles(texture, v, 4, kIndices, 6);
    };
    canvas.renderer->beginFrame(kBlack);
    rect(from, middle, kRed);
    rect(middle, to, kGreen);
    canvas.renderer->endFrame();
    int drawn = 0;
    // Steps through the pixel centres from 100.5 to 119.5, along the middle of the strip.
    for (float a = from + 0.5f; a < to; a += 1) {
      const Color4B pixel = canvas.at(c.stacked ? Vec2(205, a) : Vec2(a, 205));
      // The colour must match exactly, so a seam pixel blended with the background counts as a gap
      // just as a black one does.
      drawn += pixel == kRed || pixel == kGreen ? 1 : 0;
    }
    EXPECT_EQ(drawn, int(to - from));
  }
}

TEST_F(OffscreenTest, ScreenshotIsAPngOfTheFrame) {
  addSprite(solidTexture(20, 20, kGreen), {100, 100});
  canvas.draw(root());
  const std::string path = (std::filesystem::temp_directory_path() / "ge-render-shot.png").string();
  ASSERT_TRUE(canvas.renderer->savePNG(path));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Removed before the checks that follow, so that a failed one doesn't leave the file behind.
  std::filesystem::remove(path);
  Image shot = Image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.getWidth(), 1280);
  EXPECT_EQ(shot.getHeight(), 720);
  // Rows run from the top, so design y 100 is row 620. The pitch is the length of a row in bytes
  // and may exceed width times 4, so it is used to step between rows.
  const auto* p = static_cast<const uint8_t*>(shot.getSurface()->pixels) + (720 - 100) * shot.getSurface()->pitch + 100 * 4;
  EXPECT_EQ(Color4B(p[0], p[1], p[2], p[3]), kGreen);
}

TEST_F(OffscreenTest, ReadingOutsideTheSurfaceGivesTransparentBlack) {
  // Clears to white so that the transparent black expected outside can't be mistaken for the
  // frame's own colour. Column 1280 is the first one past the last valid column, 1279.
  canvas.draw(root(), kWhite);
  EXPECT_EQ(canvas.renderer->readPixel(-1, 0), Color4B(0, 0, 0, 0));
  EXPECT_EQ(canvas.renderer->readPixel(1280, 0), Color4B(0, 0, 0, 0));
  EXPECT_EQ(canvas.renderer->readPixel(0, 0), kWhite);
}

TEST(OffscreenDirectorTest, DirectorDrawsTheRunningSceneEachFrame) {
  testing::HeadlessDriver driver;
  auto renderer = std::make_shared<OffscreenRenderer>(1280, 720, *driver.view());
  driver.setRenderer(renderer);
  Scene* scene = Scene::create();
  Sprite* sprite = Sprite::createWithTexture(solidTexture(10, 10, kRed));
  sprite->setPosition(640, 360);
  scene->addChild(sprite);
  Director::getInstance()->runWithScene(scene);
  driver.step();
  EXPECT_EQ(renderer->readPixel(640, 360), kRed);
  // After the move, black at the old place shows that the previous frame was cleared, and red at
  // row 720 - 100 = 620 shows that the scene was drawn anew.
  sprite->setPosition(100, 100);
  driver.step();
  EXPECT_EQ(renderer->readPixel(640, 360), kBlack);
  EXPECT_EQ(renderer->readPixel(100, 620), kRed);
}

}  // namespace
}  // namespace ge
