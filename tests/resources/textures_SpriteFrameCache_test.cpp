// Sprite sheets into the sprite-frame cache: both plist formats, where the
// picture is found, misses and repeated loads.

#include "resources/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "ResourcesTestSupport.h"
#include "render/SpriteSheetFixture.h"
#include "resources/FileUtils.h"
#include "resources/Texture2D.h"
#include "resources/TextureCache.h"

namespace ge {
namespace {

using rendertest::kCell;
using rendertest::SheetOptions;
using rendertest::writeSheet;

// The frame getters return floats, so the expected rectangles are built from this float;
// comparisons of whole pixels use kCell directly.
constexpr float U = kCell;  // one cell of the sheet, in pixels

class SpriteFrameCacheTest : public ::testing::Test {
 protected:
  // The temporary folder is the only search path, so a relative name such as img/sheet.plist can
  // resolve only to what the test wrote there.
  void SetUp() override { FileUtils::getInstance()->setSearchPaths({dir.path()}); }
  // The three singletons outlive a test. Without these resets a frame such as a.png would still be
  // cached when the next test loads its own sheet under the same names from another folder.
  void TearDown() override {
    SpriteFrameCache::resetForTests();
    TextureCache::resetForTests();
    FileUtils::resetForTests();
  }
  SpriteFrameCache& cache() { return *SpriteFrameCache::getInstance(); }
  restest::TempDir dir;
};

// The int parameter is the plist format number, handed on to writeSheet.
class SpriteFrameFormatTest : public SpriteFrameCacheTest, public ::testing::WithParamInterface<int> {};

// Both formats must produce the same frames from the same sheet, so the expected values below do
// not depend on the parameter.
TEST_P(SpriteFrameFormatTest, SheetFramesCarryRectRotationOffsetAndOriginalSize) {
  SheetOptions options;
  options.format = GetParam();
  writeSheet(dir.path() + "img", "sheet.plist", options);
  cache().addSpriteFramesWithFile("img/sheet.plist");

  SpriteFrame* a = cache().getSpriteFrameByName("a.png");
  SpriteFrame* b = cache().getSpriteFrameByName("b.png");
  SpriteFrame* c = cache().getSpriteFrameByName("c.png");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->getRect(), Rect(0, 0, 4 * U, 2 * U));
  EXPECT_FALSE(a->isRotated());
  EXPECT_EQ(a->getOriginalSize(), Size(4 * U, 2 * U));
  // Rotation is reported by the flag alone: b still has a rectangle 2 cells wide and 4 high, with
  // width and height not swapped.
  EXPECT_EQ(b->getRect(), Rect(4 * U, 0, 2 * U, 4 * U));
  EXPECT_TRUE(b->isRotated());
  // The two parts of the offset have opposite signs, so a lost sign or swapped axes would show.
  // The original size is stored beside it as a value of its own.
  EXPECT_EQ(c->getOffset(), Vec2(U, -U));
  EXPECT_EQ(c->getOriginalSize(), Size(6 * U, 6 * U));
  // One picture for the whole sheet, cached under its full path.
  EXPECT_EQ(a->getTexture(), b->getTexture());
  // This is the width of the whole sheet, 8 cells, where frame a covers only 4 of them.
  EXPECT_EQ(a->getTexture()->getPixelsWide(), 8 * kCell);
  EXPECT_EQ(a->getTexture(), TextureCache::getInstance()->getTextureForKey(dir.path() + "img/sheet.png"));
}

INSTANTIATE_TEST_SUITE_P(Formats, SpriteFrameFormatTest, ::testing::Values(2, 3));

struct TextureNameCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  std::string textureFileName;  // in the plist's metadata
  std::string pictureFile;      // where the picture really is, beside the plist
};

class SpriteFrameTextureNameTest : public SpriteFrameCacheTest,
                                   public ::testing::WithParamInterface<TextureNameCase> {};

// The sheet lies two folders below the search path, so a picture name looked up from the search
// path alone would not be found.
TEST_P(SpriteFrameTextureNameTest, PictureIsFoundBesideThePlist) {
  SheetOptions options;
  options.textureFileName = GetParam().textureFileName;
  options.pictureFile = GetParam().pictureFile;
  writeSheet(dir.path() + "img/ui", "menu.plist", options);
  cache().addSpriteFramesWithFile("img/ui/menu.plist");
  SpriteFrame* a = cache().getSpriteFrameByName("a.png");
  ASSERT_NE(a, nullptr);
  // The key is the full path, which shows which file was really opened and not just that some
  // texture was found.
  EXPECT_EQ(a->getTexture()->getKey(), dir.path() + "img/ui/" + GetParam().pictureFile);
}

// The unnamed case keeps its picture under the plist's own base name, menu.png for menu.plist, so
// that name has to be tried too.
INSTANTIATE_TEST_SUITE_P(Names, SpriteFrameTextureNameTest,
                         ::testing::Values(TextureNameCase{"named", "atlas.png", "atlas.png"},
                                           TextureNameCase{"unnamed", "", "menu.png"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SpriteFrameCacheTest, ExplicitTextureFileOverridesTheMetadata) {
  SheetOptions options;
  // No such file is written. If the metadata were followed there would be no texture, and the
  // lookup of a.png would give null.
  options.textureFileName = "nowhere.png";
  options.pictureFile = "other.png";
  writeSheet(dir.path(), "sheet.plist", options);
  cache().addSpriteFramesWithFile("sheet.plist", "other.png");
  ASSERT_NE(cache().getSpriteFrameByName("a.png"), nullptr);
}

// A lookup needs the exact name, letter case included: a.png is loaded, yet A.PNG gives null. A
// miss is an ordinary result that callers have to check for.
TEST_F(SpriteFrameCacheTest, UnknownFrameNameGivesNothing) {
  writeSheet(dir.path(), "sheet.plist");
  cache().addSpriteFramesWithFile("sheet.plist");
  EXPECT_EQ(cache().getSpriteFrameByName("broken_3_7.png"), nullptr);
  EXPECT_EQ(cache().getSpriteFrameByName(""), nullptr);
  EXPECT_EQ(cache().getSpriteFrameByName("A.PNG"), nullptr);
}

TEST_F(SpriteFrameCacheTest, LoadingASheetTwiceKeepsTheSameFrames) {
  writeSheet(dir.path(), "sheet.plist");
  cache().addSpriteFramesWithFile("sheet.plist");
  // The pointer is kept to compare identity: a reload that rebuilt the frames would put a
  // different object under the same name.
  SpriteFrame* first = cache().getSpriteFrameByName("a.png");
  const size_t count = cache().getSpriteFrameCount();
  cache().addSpriteFramesWithFile("sheet.plist");
  cache().addSpriteFramesWithFile(dir.path() + "sheet.plist");  // the same file by its full path
  EXPECT_EQ(cache().getSpriteFrameByName("a.png"), first);
  EXPECT_EQ(cache().getSpriteFrameCount(), count);
  EXPECT_TRUE(cache().isSpriteFramesWithFileLoaded("sheet.plist"));
}

struct BadSheetCase {
  const char* label;
  std::string plistText;  // "" writes no plist at all
  // Separate from the plist text, so that a case can have a faulty plist beside a good picture, or
  // a good plist with no picture.
  bool writePicture;
  // Matched as a substring, so a case can name just the part of the message that sets its failure
  // apart.
  const char* logFragment;
};

class SpriteFrameBadSheetTest : public SpriteFrameCacheTest, public ::testing::WithParamInterface<BadSheetCase> {};

TEST_P(SpriteFrameBadSheetTest, AddsNothingAndLogs) {
  const BadSheetCase& c = GetParam();
  if (!c.plistText.empty()) dir.write("sheet.plist", c.plistText);
  if (c.writePicture) rendertest::sheetPicture().saveToPNG(dir.file("sheet.png"));
  // Opened after the input files are written, so it covers just the load being tested.
  restest::LogTap log;
  cache().addSpriteFramesWithFile("sheet.plist");
  EXPECT_EQ(cache().getSpriteFrameCount(), 0u);
  // A failed load must not be remembered as a loaded sheet, even when the plist itself was
  // readable.
  EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheet.plist"));
  EXPECT_TRUE(log.contains(c.logFragment));
}

// Well-formed XML with a frames dictionary and metadata, so parsing succeeds and the refusal has
// to come from the format number. The frame holds only x, which does not matter as long as the
// format is checked first.
const std::string kFormat0 =
    "<plist version=\"1.0\"><dict><key>frames</key><dict><key>a.png</key><dict><key>x</key><integer>0</integer>"
    "</dict></dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>";

// The pictures and plists are varied so that reading, parsing, finding the texture and checking
// the format each fail in a case of their own.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SpriteFrameBadSheetTest,
    ::testing::Values(BadSheetCase{"missing_plist", "", true, "FRAMES: cannot read sprite sheet sheet.plist"},
                      BadSheetCase{"not_a_plist", "hello", true, "FRAMES: cannot read sprite sheet"},
                      BadSheetCase{"missing_picture", rendertest::sheetPlist({}), false, "FRAMES: no texture"},
                      BadSheetCase{"old_format", kFormat0, true, "not supported"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SpriteFrameCacheTest, FrameWithABadRectangleIsSkippedAndTheRestLoad) {
  std::string plist = rendertest::sheetPlist({});
  // The text of frame a's rectangle exactly as sheetPlist writes it, found by building the same
  // string from the same cells.
  const std::string good = rendertest::px({0, 0, 4, 2});
  // The new rectangle has one number where the size needs two. If the fixture's text ever changed,
  // find would give npos and replace would throw, so the test could not pass on an undamaged
  // plist.
  plist.replace(plist.find(good), good.size(), "{{0,0},{4}}");
  dir.write("sheet.plist", plist);
  rendertest::sheetPicture().saveToPNG(dir.file("sheet.png"));
  restest::LogTap log;
  cache().addSpriteFramesWithFile("sheet.plist");
  EXPECT_EQ(cache().getSpriteFrameByName("a.png"), nullptr);
  // One bad frame costs only itself: b comes from the same plist and still loads, unlike the cases
  // above where the whole sheet is refused.
  EXPECT_NE(cache().getSpriteFrameByName("b.png"), nullptr);
  EXPECT_TRUE(log.contains("FRAMES: frame a.png"));
}

TEST_F(SpriteFrameCacheTest, AddedFrameReplacesOneOfTheSameName) {
  Texture2D* texture = rendertest::solidTexture(4, 4, rendertest::kRed);
  cache().addSpriteFrame(SpriteFrame::createWithTexture(texture), "x.png");
  // Covers a 2 x 2 corner of the same 4 x 4 texture, so the two frames share a picture and differ
  // as objects.
  SpriteFrame* second = SpriteFrame::create(texture, Rect(0, 0, 2, 2), false, Vec2::ZERO, Size(2, 2));
  cache().addSpriteFrame(second, "x.png");
  EXPECT_EQ(cache().getSpriteFrameByName("x.png"), second);
  // One removal empties the name. The replaced frame does not come back from underneath.
  cache().removeSpriteFrameByName("x.png");
  EXPECT_EQ(cache().getSpriteFrameByName("x.png"), nullptr);
}

}  // namespace
}  // namespace ge
