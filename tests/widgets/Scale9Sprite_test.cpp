// Nine-part stretching: corners keep their size, edges and centre stretch.

#include "widgets/Scale9Sprite.h"

#include <gtest/gtest.h>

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

TEST_F(Scale9SpriteTest, UnknownFrameNameOrFileGivesNothing) {
  LogLines log;
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nope.png"), nullptr);
  EXPECT_EQ(Scale9Sprite::create("nope.png"), nullptr);
  EXPECT_TRUE(log.contains("FRAMES: no sprite frame named nope.png"));
}

}  // namespace
}  // namespace ge
