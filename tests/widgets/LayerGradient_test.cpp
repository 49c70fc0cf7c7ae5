// Gradient layers: which end gets which colour, by direction.

#include "widgets/LayerGradient.h"

#include <gtest/gtest.h>

#include "render/RenderTestSupport.h"

namespace ge {
namespace {

using namespace rendertest;

// Draws gradients from red to blue and probes a pixel near each end and one in the middle, once
// per direction. Separate tests cover opacity per end and a zero direction vector. Coordinates
// have y up, so the direction (0, -1) starts at the top.
struct GradientCase {
  const char* label;
  Vec2 direction;
  Vec2 startProbe;  // near the start end of a 200 x 200 layer
  Vec2 endProbe;
};

class LayerGradientTest : public ::testing::TestWithParam<GradientCase> {};

TEST_P(LayerGradientTest, StartColourWhereTheVectorComesFromEndColourWhereItGoes) {
  Canvas canvas;
  LayerGradient* layer = LayerGradient::create(kRed, kBlue, GetParam().direction);
  layer->setContentSize(Size(200, 200));
  canvas.draw(layer);
  const Color4B start = canvas.at(GetParam().startProbe);
  const Color4B end = canvas.at(GetParam().endProbe);
  // The probe lies 2 units into a 200 unit run, about 1 percent, so red should be near 252 and
  // blue near 3. The bounds leave room for rounding.
  EXPECT_GT(start.r, 230) << start;
  EXPECT_LT(start.b, 25) << start;
  EXPECT_GT(end.b, 230) << end;
  EXPECT_LT(end.r, 25) << end;
  const Color4B middle = canvas.at({100, 100});
  // Halfway, both colours contribute half, about 128 each, in every direction tested.
  EXPECT_TRUE(near(middle, {128, 0, 128, 255}, 6)) << middle;
}

INSTANTIATE_TEST_SUITE_P(
    Directions, LayerGradientTest,
    ::testing::Values(GradientCase{"down", {0, -1}, {100, 198}, {100, 2}},
                      GradientCase{"right", {1, 0}, {2, 100}, {198, 100}},
                      GradientCase{"diagonal", {1, 1}, {2, 2}, {198, 198}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LayerGradientOpacityTest, EachEndHasItsOwnOpacity) {
  Canvas canvas;
  LayerGradient* layer = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 0));
  layer->setContentSize(Size(100, 100));
  canvas.draw(layer);
  EXPECT_GT(canvas.at({50, 99}).r, 240);  // start, at the top: opaque white
  EXPECT_LT(canvas.at({50, 1}).r, 10);    // end, at the bottom: clear
  // Changing one end after a draw must show in the next draw; with both ends at 0 the top goes
  // dark too.
  layer->setStartOpacity(0);
  canvas.draw(layer);
  EXPECT_LT(canvas.at({50, 99}).r, 10);
}

TEST(LayerGradientOpacityTest, ZeroVectorKeepsTheDirection) {
  LayerGradient* layer = LayerGradient::create(kRed, kBlue, Vec2(1, 0));
  // A zero vector points nowhere, so it is ignored and the earlier direction stays.
  layer->setVector(Vec2::ZERO);
  EXPECT_EQ(layer->getVector(), Vec2(1, 0));
}

}  // namespace
}  // namespace ge
