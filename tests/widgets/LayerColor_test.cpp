// Colour layers: their box, colour and opacity as drawn.

#include "widgets/LayerColor.h"

#include <gtest/gtest.h>

#include "core/Director.h"
#include "render/RenderTestSupport.h"
#include "testing/HeadlessDriver.h"

namespace ge {
namespace {

using namespace rendertest;

// Draws solid layers on a canvas and probes single pixels just inside and just outside the
// expected edges. Later draws of the same layer show that changes of size, colour and opacity
// reach the picture.
TEST(LayerColorTest, FillsItsSizeFromItsPosition) {
  Canvas canvas;
  LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 100, 50);
  layer->setPosition(200, 100);  // anchor (0, 0): x 200..300, y 100..150
  canvas.draw(layer);
  EXPECT_EQ(canvas.at({201, 101}), kBlue);
  EXPECT_EQ(canvas.at({299, 149}), kBlue);
  EXPECT_EQ(canvas.at({199, 120}), kBlack);
  EXPECT_EQ(canvas.at({250, 151}), kBlack);
  layer->changeWidthAndHeight(10, 10);
  canvas.draw(layer);
  // This point was inside the 100 x 50 layer; after shrinking, the layer ends at x 210 and y 110.
  EXPECT_EQ(canvas.at({250, 120}), kBlack);
}

TEST(LayerColorTest, DefaultSizeIsTheVisibleArea) {
  // The driver comes first because the default size is taken from the Director's visible area.
  testing::HeadlessDriver driver;
  LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128));
  EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getVisibleSize());
  EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
  EXPECT_EQ(layer->getOpacity(), 128);
}

TEST(LayerColorTest, OpacityBlendsAndColourChangesShow) {
  Canvas canvas;
  LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 100, 100);
  layer->setOpacity(64);
  canvas.draw(layer);
  // White at opacity 64 over black gives 255 * 64 / 255 = 64 in each colour channel, and the
  // canvas stays opaque.
  EXPECT_TRUE(near(canvas.at({50, 50}), {64, 64, 64, 255})) << canvas.at({50, 50});
  layer->setOpacity(255);
  layer->setColor(Color3B(0, 255, 0));
  canvas.draw(layer);
  EXPECT_EQ(canvas.at({50, 50}), kGreen);
}

}  // namespace
}  // namespace ge
