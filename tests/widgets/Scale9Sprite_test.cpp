// Nine-part stretching: corners keep their size, edges and centre stretch.

#include "widgets/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "render/RenderTestSupport.h"
#include "resources/SpriteFrame.h"

namespace ge {
namespace {

using namespace rendertest;

// 30 x 30: a 10-pixel red border ring with a green centre and blue corners.
Texture2D* framedTexture() {
  return Texture2D::createWithImage(makeImage(30, 30,
                                              [](int x, int y) {
                                                const bool edgeX = x < 10 || x >= 20;
                                                const bool edgeY = y < 10 || y >= 20;
                                                if (edgeX && edgeY) return kBlue;
                                                if (edgeX || edgeY) return kRed;
                                                return kGreen;
                                              }),
                                    "framed");
}

class Scale9SpriteTest : public ::testing::Test {
 protected:
  Scale9Sprite* make(Size preferred) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(framedTexture()),
                                                          Rect(10, 10, 10, 10));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(100, 100);
    s->setPreferredSize(preferred);
    return s;
  }
  Canvas canvas;
};

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeWhileTheMiddleStretches) {
  canvas.draw(make(Size(200, 80)));  // x 100..300, y 100..180
  EXPECT_EQ(canvas.at({105, 105}), kBlue);  // corners are 10 x 10
  EXPECT_EQ(canvas.at({295, 175}), kBlue);
  EXPECT_EQ(canvas.at({112, 105}), kRed);  // bottom edge starts right after the corner
  EXPECT_EQ(canvas.at({288, 175}), kRed);
  EXPECT_EQ(canvas.at({105, 140}), kRed);  // left edge, stretched upwards
  EXPECT_EQ(canvas.at({112, 112}), kGreen);
  EXPECT_EQ(canvas.at({288, 168}), kGreen);
  EXPECT_EQ(canvas.at({302, 140}), kBlack);
  EXPECT_EQ(canvas.at({200, 182}), kBlack);
}

TEST_F(Scale9SpriteTest, SizeBelowTheCapsShrinksThemAndDropsTheCentre) {
  canvas.draw(make(Size(10, 40)));  // width 10 < 20 of caps: each corner column 5 wide
  EXPECT_EQ(canvas.at({102, 102}), kBlue);
  EXPECT_EQ(canvas.at({108, 102}), kBlue);
  EXPECT_EQ(canvas.at({102, 120}), kRed);
  EXPECT_EQ(canvas.at({111, 120}), kBlack);
}

TEST_F(Scale9SpriteTest, SizesComeFromThePictureUntilAPreferredSizeIsSet) {
  Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(framedTexture()));
  EXPECT_EQ(s->getContentSize(), Size(30, 30));
  EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
  s->setPreferredSize(Size(90, 45));
  s->setSpriteFrame(SpriteFrame::create(framedTexture(), Rect(0, 0, 20, 20), false, Vec2::ZERO, Size(20, 20)));
  EXPECT_EQ(s->getPreferredSize(), Size(90, 45));
  EXPECT_EQ(s->getOriginalSize(), Size(20, 20));
}

TEST_F(Scale9SpriteTest, ZeroInsetsCutThePictureInThirds) {
  Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(framedTexture()));
  s->setAnchorPoint(Vec2::ZERO);
  s->setPosition(100, 100);
  s->setPreferredSize(Size(120, 120));
  canvas.draw(s);
  EXPECT_EQ(canvas.at({105, 105}), kBlue);
  EXPECT_EQ(canvas.at({160, 160}), kGreen);
  EXPECT_EQ(canvas.at({160, 105}), kRed);
}

// The nine cells meet at fractional pixels whenever the box does not start on
// a whole pixel or the view scales: the cells must still close up, with no
// column or row of the background showing between them, and together cover
// the box to within a pixel.
TEST(Scale9SpriteSeamTest, CellsCloseUpAtFractionalPixels) {
  struct Case {
    const char* what;
    int picture;  // side of the square picture, cut in thirds
    Size pixels;  // surface size; the design is 1280 x 720
    Vec2 origin;  // design points, box's bottom-left
    Size size;
  };
  const Case cases[] = {
      {"caps of a third of 31 pixels", 31, {1280, 720}, {20.4f, 330}, {100, 100}},
      {"whole caps, box between pixels", 30, {1280, 720}, {1159.6f, 330.3f}, {100, 100}},
      {"view scales down", 30, {960, 540}, {101, 103}, {100, 100}},
      {"view scales up", 30, {1600, 900}, {57, 61}, {77, 93}},
      {"box smaller than the caps", 30, {1280, 720}, {200.3f, 200.7f}, {15, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(c.pixels);
    // Default insets: the caps are a third of the picture each.
    Scale9Sprite* s =
        Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(solidTexture(c.picture, c.picture, kRed)));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(c.origin);
    s->setPreferredSize(c.size);
    canvas.draw(s);

    const SDL_FPoint topLeft = canvas.renderer->toPixels({c.origin.x, c.origin.y + c.size.height});
    const SDL_FPoint bottomRight = canvas.renderer->toPixels({c.origin.x + c.size.width, c.origin.y});
    auto covered = [&](int x, int y) { return canvas.renderer->readPixel(x, y) == kRed; };
    // Pixels whose centres lie a pixel or more inside the box must be drawn...
    const int left = int(std::ceil(topLeft.x + 0.5f)), right = int(std::floor(bottomRight.x - 1.5f));
    const int top = int(std::ceil(topLeft.y + 0.5f)), bottom = int(std::floor(bottomRight.y - 1.5f));
    std::vector<std::pair<int, int>> holes;
    for (int y : {top, (top + bottom) / 2, bottom}) {
      for (int x = left; x <= right; ++x) {
        if (!covered(x, y)) holes.emplace_back(x, y);
      }
    }
    for (int x : {left, (left + right) / 2, right}) {
      for (int y = top; y <= bottom; ++y) {
        if (!covered(x, y)) holes.emplace_back(x, y);
      }
    }
    EXPECT_TRUE(holes.empty()) << holes.size() << " pixels not drawn, the first at " << holes.front().first << ","
                               << holes.front().second;
    // ...and nothing a pixel or more outside it.
    const int midY = (top + bottom) / 2, midX = (left + right) / 2;
    EXPECT_FALSE(covered(int(std::floor(topLeft.x - 1.5f)), midY));
    EXPECT_FALSE(covered(int(std::ceil(bottomRight.x + 0.5f)), midY));
    EXPECT_FALSE(covered(midX, int(std::floor(topLeft.y - 1.5f))));
    EXPECT_FALSE(covered(midX, int(std::ceil(bottomRight.y + 0.5f))));
  }
}

TEST_F(Scale9SpriteTest, UnknownFrameNameOrFileGivesNothing) {
  LogLines log;
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nope.png"), nullptr);
  EXPECT_EQ(Scale9Sprite::create("nope.png"), nullptr);
  EXPECT_TRUE(log.contains("FRAMES: no sprite frame named nope.png"));
}

}  // namespace
}  // namespace ge
