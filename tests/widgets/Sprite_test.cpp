// Sprites: where their picture comes from, what they remember, and how frames
// (rotated, trimmed, flipped) land on screen.

#include "widgets/Sprite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "render/RenderTestSupport.h"
#include "render/SpriteSheetFixture.h"
#include "resources/FileUtils.h"
#include "resources/SpriteFrameCache.h"
#include "resources/TextureCache.h"

namespace ge {
namespace {

using namespace rendertest;

// Loads a small generated sprite sheet, builds sprites from its frames and checks what they
// remember and which colours land on the canvas. The fixture writes the sheet to a temporary
// folder, points the file search there and fills the frame cache before each test, then resets
// those shared objects afterwards. Geometry is given in sheet cells through this constant, while
// the drawing tests probe points near the edges of the expected picture. The flip tests reuse the
// same fixture with a table of cases.
constexpr float U = kCell;

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    folder = (std::filesystem::temp_directory_path() / ("ge-sprite-" + std::to_string(::getpid()))).string();
    writeSheet(folder, "sheet.plist");
    // The search path has to be set before the sheet is loaded, because the sheet is asked for by
    // its bare name.
    FileUtils::getInstance()->setSearchPaths({folder + "/"});
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
  }
  void TearDown() override {
    // The caches and the file utilities are shared by the whole process, so frames or paths left
    // behind would reach the next test.
    SpriteFrameCache::resetForTests();
    TextureCache::resetForTests();
    FileUtils::resetForTests();
    std::filesystem::remove_all(folder);
  }
  // A sprite of the sheet; each sheet cell is 16 x 16 points, so with the
  // sprite at (200, 200) the probes below are cell centres.
  Sprite* sheetSprite(const std::string& frame, Vec2 position) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    EXPECT_NE(sprite, nullptr);
    sprite->setPosition(position);
    return sprite;
  }
  std::string folder;
  Canvas canvas;
};

TEST_F(SpriteTest, RemembersTheFrameNameItWasSetBy) {
  Sprite* sprite = Sprite::createWithSpriteFrameName("a.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getSpriteFrameName(), "a.png");
  sprite->setSpriteFrame("b.png");
  EXPECT_EQ(sprite->getSpriteFrameName(), "b.png");
  EXPECT_EQ(sprite->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("b.png"));
  sprite->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("a.png"));
  EXPECT_EQ(sprite->getSpriteFrameName(), "");  // set by pointer, not by name
}

TEST_F(SpriteTest, UnknownFrameNameLeavesTheSpriteAsItWas) {
  LogLines log;
  EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
  Sprite* sprite = Sprite::createWithSpriteFrameName("a.png");
  sprite->setSpriteFrame("nope.png");
  // A failed lookup changes nothing: both the name and the 4 x 2 cell size still belong to a.png.
  EXPECT_EQ(sprite->getSpriteFrameName(), "a.png");
  EXPECT_EQ(sprite->getContentSize(), Size(4 * U, 2 * U));
  EXPECT_TRUE(log.contains("FRAMES: no sprite frame named nope.png"));
}

TEST_F(SpriteTest, ContentSizeIsTheOriginalSizeAndAnchorTheMiddle) {
  Sprite* trimmed = Sprite::createWithSpriteFrameName("c.png");
  // The size is that of the untrimmed 6 x 6 box and not of the 2 x 2 picture left in it, so
  // trimming a frame does not shift the layout.
  EXPECT_EQ(trimmed->getContentSize(), Size(6 * U, 6 * U));
  EXPECT_EQ(trimmed->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
  Sprite* file = Sprite::create("sheet.png");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->getContentSize(), Size(8 * U, 4 * U));
  EXPECT_EQ(Sprite::create("missing.png"), nullptr);
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInTheOriginalBox) {
  // 2 x 2 picture, offset (1, -1) from the centre of a 6 x 6 box: x 3..5, y 1..3 (cells).
  Sprite* sprite = Sprite::createWithSpriteFrameName("c.png");
  // The box centre is (3, 3), so the picture's centre is (4, 2) and its bottom-left corner lies
  // one cell less on each axis, at (3, 1).
  EXPECT_EQ(sprite->getQuad().bounds(), Rect(3 * U, 1 * U, 2 * U, 2 * U));
  sprite->setFlippedX(true);  // the offset is mirrored with the picture
  // Flipping turns the x offset from 1 to -1, which moves the picture's centre to x = 2 and its
  // left edge to x = 1. The y offset stays.
  EXPECT_EQ(sprite->getQuad().bounds(), Rect(1 * U, 1 * U, 2 * U, 2 * U));
}

TEST_F(SpriteTest, UprightFrameShowsItsRegion) {
  canvas.draw(sheetSprite("a.png", {200, 200}));  // 64 x 32 at x 168..232, y 184..216
  EXPECT_EQ(canvas.at({170, 186}), kRed);
  // This probe and the next lie two points either side of x = 200, where red meets green, so a
  // picture shifted by more than that would fail.
  EXPECT_EQ(canvas.at({198, 214}), kRed);
  EXPECT_EQ(canvas.at({202, 186}), kGreen);
  EXPECT_EQ(canvas.at({230, 214}), kGreen);
  EXPECT_EQ(canvas.at({234, 200}), kBlack);
  EXPECT_EQ(canvas.at({200, 218}), kBlack);
}

TEST_F(SpriteTest, RotatedFrameIsDrawnUpright) {
  Sprite* sprite = sheetSprite("b.png", {200, 200});  // upright 32 x 64: x 184..216, y 168..232
  EXPECT_EQ(sprite->getContentSize(), Size(2 * U, 4 * U));
  canvas.draw(sprite);
  // Four probes near the corners of each half catch a picture that is turned the wrong way as well
  // as one that is misplaced.
  for (Vec2 p : {Vec2(186, 230), Vec2(214, 230), Vec2(186, 202), Vec2(214, 202)}) {
    EXPECT_EQ(canvas.at(p), kBlue) << "top half at " << p.x << "," << p.y;
  }
  for (Vec2 p : {Vec2(186, 198), Vec2(214, 198), Vec2(186, 170), Vec2(214, 170)}) {
    EXPECT_EQ(canvas.at(p), kWhite) << "bottom half at " << p.x << "," << p.y;
  }
  EXPECT_EQ(canvas.at({218, 200}), kBlack);
  EXPECT_EQ(canvas.at({200, 234}), kBlack);
}

struct FlipCase {
  const char* frame;
  bool flipX, flipY;
  Vec2 probe;  // a point in the 10x picture
  Color4B expected;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from SpriteTest.
class SpriteFlipTest : public SpriteTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(SpriteFlipTest, FlipMirrorsThePictureInsideItsBox) {
  const FlipCase& c = GetParam();
  Sprite* sprite = sheetSprite(c.frame, {200, 200});
  sprite->setFlippedX(c.flipX);
  sprite->setFlippedY(c.flipY);
  EXPECT_EQ(sprite->isFlippedX(), c.flipX);
  canvas.draw(sprite);
  EXPECT_EQ(canvas.at(c.probe), c.expected);
}

// The upright b.png is blue above white, so a vertical flip puts white at the top-left probe (186,
// 230) and blue at the bottom-right probe (214, 170).
INSTANTIATE_TEST_SUITE_P(
    Flips, SpriteFlipTest,
    ::testing::Values(FlipCase{"a.png", true, false, {170, 200}, kGreen},  // left edge now green
                      FlipCase{"a.png", true, false, {230, 200}, kRed},
                      FlipCase{"a.png", false, true, {170, 200}, kRed},     // red-green has no up or down
                      FlipCase{"b.png", true, false, {186, 230}, kBlue},  // a horizontal flip keeps top on top
                      FlipCase{"b.png", false, true, {186, 230}, kWhite},
                      FlipCase{"b.png", false, true, {214, 170}, kBlue},
                      FlipCase{"b.png", true, true, {214, 170}, kBlue}));

TEST_F(SpriteTest, TextureChangeKeepsPositionAndTakesTheNewSize) {
  Sprite* sprite = Sprite::createWithSpriteFrameName("a.png");
  sprite->setPosition(300, 300);
  sprite->setTexture(solidTexture(10, 6, kBlue));
  EXPECT_EQ(sprite->getContentSize(), Size(10, 6));
  EXPECT_EQ(sprite->getPosition(), Vec2(300, 300));
  // The new texture replaces the frame, so the name of the old frame must not remain.
  EXPECT_EQ(sprite->getSpriteFrameName(), "");
  canvas.draw(sprite);
  EXPECT_EQ(canvas.at({300, 300}), kBlue);
  sprite->setTexture("missing.png");  // unchanged
  EXPECT_EQ(sprite->getContentSize(), Size(10, 6));
}

TEST_F(SpriteTest, TextureRectShowsPartOfTheTexture) {
  // Two cells are 32 points, so around a centre of 100 the picture covers 84 to 116 and the probe
  // at 118 falls just outside it.
  Sprite* sprite = Sprite::create("sheet.png", Rect(6 * U, 0, 2 * U, 2 * U));  // the blue corner
  sprite->setPosition(100, 100);  // x, y 84..116
  canvas.draw(sprite);
  EXPECT_EQ(canvas.at({86, 86}), kBlue);
  EXPECT_EQ(canvas.at({114, 114}), kBlue);
  EXPECT_EQ(canvas.at({118, 100}), kBlack);
}

TEST_F(SpriteTest, EmptySpriteDrawsNothing) {
  Sprite* sprite = Sprite::create();
  sprite->setPosition(100, 100);
  // Drawing must cope with a sprite that has no texture and leave the canvas as it was.
  canvas.draw(sprite);
  EXPECT_EQ(sprite->getTexture(), nullptr);
  EXPECT_EQ(canvas.at({100, 100}), kBlack);
}

}  // namespace
}  // namespace ge
