// Bar progress: the part of the sprite shown for a percentage, midpoint and
// change rate, as drawn.

#include "widgets/ProgressTimer.h"

#include <gtest/gtest.h>

#include "render/RenderTestSupport.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

using namespace rendertest;

// Checks which part of its sprite a progress bar shows, both as the rectangle it reports and as
// the pixels it draws. Each table row passes through makeBar, which applies the row's midpoint,
// change rate and percentage to a red 200 x 100 sprite, and the test then samples the canvas
// against the expected rectangle. Two separate tests cover percentage clamping and how the
// sprite's colour combines with the timer's opacity.
struct BarCase {
  const char* label;
  Vec2 midpoint;
  Vec2 rate;
  float percentage;
  Rect shown;  // in the 200 x 100 sprite
};

class ProgressBarTest : public ::testing::TestWithParam<BarCase> {
 protected:
  ProgressTimer* makeBar() {
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(200, 100, kRed)));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(GetParam().midpoint);
    bar->setBarChangeRate(GetParam().rate);
    bar->setPercentage(GetParam().percentage);
    // With a zero anchor the sprite's bottom-left corner lands on (100, 100), so sprite point (x,
    // y) is canvas point (100 + x, 100 + y).
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setPosition(100, 100);
    return bar;
  }
  Canvas canvas;
};

TEST_P(ProgressBarTest, ShowsTheCoveredPartOfItsSprite) {
  ProgressTimer* bar = makeBar();
  EXPECT_TRUE(nearRect(bar->getShownRect(), GetParam().shown)) << bar->getShownRect();
  canvas.draw(bar);
  const Rect shown = GetParam().shown;
  // Samples fall at 5, 15, 25 and so on, while the expected rectangles have edges on multiples of
  // 10, so no sample sits on an edge where rounding could decide the colour.
  for (float y = 5; y < 100; y += 10) {
    for (float x = 5; x < 200; x += 10) {
      const bool inside = shown.containsPoint({x, y});
      EXPECT_EQ(canvas.at({100 + x, 100 + y}), inside ? kRed : kBlack) << "at " << x << "," << y;
    }
  }
}

// For right_edge_30 the width is 30% of 200, or 60, and midpoint x = 1 pins the right edge, so the
// part starts at 140. An axis with rate 0 keeps its full length, except at 0%, where both sizes
// are expected to be zero.
INSTANTIATE_TEST_SUITE_P(
    Bars, ProgressBarTest,
    ::testing::Values(
        // The unlock mask: anchored at the right edge, shrinking towards it.
        BarCase{"right_edge_30", {1, 0.5f}, {1, 0}, 30, Rect(140, 0, 60, 100)},
        BarCase{"right_edge_100", {1, 0.5f}, {1, 0}, 100, Rect(0, 0, 200, 100)},
        BarCase{"left_edge_25", {0, 0.5f}, {1, 0}, 25, Rect(0, 0, 50, 100)},
        BarCase{"centre_50", {0.5f, 0.5f}, {1, 0}, 50, Rect(50, 0, 100, 100)},
        BarCase{"bottom_up_40", {0.5f, 0}, {0, 1}, 40, Rect(0, 0, 200, 40)},
        BarCase{"both_axes_50", {0, 0}, {1, 1}, 50, Rect(0, 0, 100, 50)},
        BarCase{"clamped_above", {1, 0.5f}, {1, 0}, 150, Rect(0, 0, 200, 100)},
        BarCase{"empty", {1, 0.5f}, {1, 0}, 0, Rect(200, 50, 0, 0)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProgressTimerTest, PercentageIsClampedAndContentSizeIsTheSprites) {
  ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(30, 10, kRed)));
  EXPECT_EQ(bar->getContentSize(), Size(30, 10));
  bar->setPercentage(-5);
  EXPECT_EQ(bar->getPercentage(), 0);
  bar->setPercentage(250);
  EXPECT_EQ(bar->getPercentage(), 100);
}

TEST(ProgressTimerTest, SpriteAndTimerColourAndOpacityBothApply) {
  Canvas canvas;
  Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, kWhite));
  // The texture is white so that the sprite's tint comes out as pure red.
  sprite->setColor(Color3B(255, 0, 0));
  ProgressTimer* bar = ProgressTimer::create(sprite);
  bar->setPercentage(100);
  bar->setPosition(100, 100);
  canvas.draw(bar);
  EXPECT_EQ(canvas.at({100, 100}), kRed);
  // Opacity is set on the timer and colour on the sprite, so this shows that neither replaces the
  // other.
  bar->setOpacity(0);
  canvas.draw(bar);
  EXPECT_EQ(canvas.at({100, 100}), kBlack);
}

}  // namespace
}  // namespace ge
