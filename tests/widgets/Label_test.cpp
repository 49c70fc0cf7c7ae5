// TTF labels: real glyphs from a Debian font, rendering only on change, the
// box, wrapping and alignment, and a missing font.

#include "widgets/Label.h"

#include <gtest/gtest.h>

#include "render/RenderTestSupport.h"
#include "resources/FileUtils.h"
#include "resources/Texture2D.h"
#include "widgets/FontCache.h"

namespace ge {
namespace {

using namespace rendertest;

// Draws labels on a canvas and counts the pixels that are not black, then compares the counts with
// loose lower bounds so that exact glyph shapes don't matter. Tests about caching and layout read
// the label's size, texture and render count instead. The font cache and the file utilities
// outlive a label, so the fixture resets both after a test. The alignment cases reuse the same
// fixture and pixel count with a parameter.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LabelTest : public ::testing::Test {
 protected:
  // Without this, fonts opened by one test would still be counted by the next, and the exact font
  // count expected further down would depend on test order.
  void TearDown() override {
    FontCache::resetForTests();
    FileUtils::resetForTests();
  }
  // Coloured pixels inside a label's box as drawn at the screen's centre.
  int inkPixels(Label* label, Rect box) {
    // With anchor and position at zero, the label's own coordinates equal canvas coordinates, so a
    // box in label space can be probed directly. This overwrites whatever placement the caller had
    // set.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(0, 0);
    canvas.draw(label);
    int ink = 0;
    // Samples sit at pixel centres: a box from 0 to 400 is read at 0.5 up to 399.5, which is 400
    // columns. An empty box gives no samples and a count of 0.
    for (float y = box.getMinY() + 0.5f; y < box.getMaxY(); y += 1) {
      for (float x = box.getMinX() + 0.5f; x < box.getMaxX(); x += 1) ink += canvas.at({x, y}) != kBlack ? 1 : 0;
    }
    return ink;
  }
  Canvas canvas;
};

TEST_F(LabelTest, DrawsGlyphsInTheTextColour) {
  Label* label = Label::createWithTTF("Hello", kFont, 40);
  label->setTextColor(Color4B(0, 255, 0, 255));
  const Size size = label->getContentSize();
  EXPECT_GT(size.width, 60);
  EXPECT_GT(size.height, 30);
  EXPECT_GT(inkPixels(label, Rect(Vec2::ZERO, size)), 200);
  // Glyph edges may blend with the black background, so one pixel of pure green is enough; the
  // search stops at the first.
  bool sawGreen = false;
  for (float x = 0.5f; x < size.width && !sawGreen; x += 1) {
    for (float y = 0.5f; y < size.height && !sawGreen; y += 1) sawGreen = canvas.at({x, y}) == kGreen;
  }
  EXPECT_TRUE(sawGreen);
  // A strip starting one unit right of the box must stay black, so no glyph spills past the
  // reported width.
  EXPECT_EQ(inkPixels(label, Rect(size.width + 1, 0, 50, 50)), 0);
}

TEST_F(LabelTest, RendersAgainOnlyWhenTheTextOrLayoutChanges) {
  Label* label = Label::createWithTTF("75.00%", kFont, 24);
  EXPECT_EQ(label->getRenderCount(), 1u);
  label->setString("75.00%");
  label->setTextColor(Color4B(255, 0, 0, 255));  // tints, no new glyphs
  label->setFontSize(24);
  // LEFT counts as no change here, so it must already be the alignment of a label created without
  // one.
  label->setHorizontalAlignment(TextHAlignment::LEFT);
  EXPECT_EQ(label->getRenderCount(), 1u);
  Texture2D* before = label->getTexture();
  label->setString("100%");
  EXPECT_EQ(label->getRenderCount(), 2u);
  EXPECT_NE(label->getTexture(), before);
  label->setFontSize(30);
  label->setDimensions(Size(200, 50));
  label->setVerticalAlignment(TextVAlignment::CENTER);
  // Each of the three setters changes the layout and renders at once, without batching: 2 after
  // the new text, then 3, 4 and 5.
  EXPECT_EQ(label->getRenderCount(), 5u);
}

TEST_F(LabelTest, ContentSizeFollowsTheTextAtOnce) {
  Label* label = Label::createWithTTF("a", kFont, 24);
  const float narrow = label->getContentSize().width;
  label->setString("a much longer line");
  // Eighteen characters against one leave ample room for the factor of 5. The size is read with no
  // draw in between, so the setter itself must update it.
  EXPECT_GT(label->getContentSize().width, narrow * 5);
  label->setString("");
  EXPECT_EQ(label->getContentSize(), Size::ZERO);
  EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelTest, WidthWrapsAtWordsAndHeightFixesTheBox) {
  Label* oneLine = Label::createWithTTF("one two three four", kFont, 24);
  // A height of 0 leaves the height to the text, while the width of 90 is kept exactly even if the
  // wrapped lines are narrower.
  Label* wrapped = Label::createWithTTF("one two three four", kFont, 24, Size(90, 0));
  EXPECT_EQ(wrapped->getContentSize().width, 90);
  EXPECT_GE(wrapped->getContentSize().height, oneLine->getContentSize().height * 3);
  Label* boxed = Label::createWithTTF("one", kFont, 24, Size(300, 200));
  EXPECT_EQ(boxed->getContentSize(), Size(300, 200));
  Label* explicitLines = Label::createWithTTF("one\ntwo", kFont, 24);
  // A newline breaks the line even though no width was given.
  EXPECT_GE(explicitLines->getContentSize().height, oneLine->getContentSize().height * 2);
}

struct AlignCase {
  const char* label;
  TextHAlignment h;
  TextVAlignment v;
  Rect inkedQuarter;  // of the 400 x 200 box, y up
};

// LabelTest already derives from Test, so the parameter comes in through WithParamInterface rather
// than TestWithParam.
class LabelAlignTest : public LabelTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignTest, AlignmentPlacesTheTextInItsBox) {
  const AlignCase& c = GetParam();
  Label* label = Label::createWithTTF("Mm", kFont, 40, Size(400, 200), c.h, c.v);
  const int total = inkPixels(label, Rect(0, 0, 400, 200));
  // Without this check a label that drew nothing would pass, since 0 equals 0 below.
  ASSERT_GT(total, 100);
  // Equal counts mean that no ink lies outside the expected area. For left_top that area is x 0 to
  // 200 and y 100 to 200.
  EXPECT_EQ(inkPixels(label, c.inkedQuarter), total);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, LabelAlignTest,
    ::testing::Values(AlignCase{"left_top", TextHAlignment::LEFT, TextVAlignment::TOP, Rect(0, 100, 200, 100)},
                      AlignCase{"right_bottom", TextHAlignment::RIGHT, TextVAlignment::BOTTOM, Rect(200, 0, 200, 100)},
                      AlignCase{"centre", TextHAlignment::CENTER, TextVAlignment::CENTER, Rect(100, 50, 200, 100)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LabelTest, MissingFontLogsAndDrawsNothing) {
  // The log capture has to exist before the label is created, because the message is written
  // during creation.
  LogLines log;
  Label* label = Label::createWithTTF("Hello", "fonts/PortagoITC TT.ttf", 48);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(log.contains("LABEL: cannot read font fonts/PortagoITC TT.ttf"));
  EXPECT_EQ(label->getTexture(), nullptr);
  EXPECT_EQ(label->getRenderCount(), 0u);
  // A later text change must also cope with having no font.
  label->setString("still nothing");
  EXPECT_EQ(inkPixels(label, Rect(0, 0, 300, 100)), 0);
}

TEST_F(LabelTest, FileThatIsNotAFontLogsAndDrawsNothing) {
  LogLines log;
  Label* label = Label::createWithTTF("Hello", "/etc/hostname", 48);
  EXPECT_TRUE(log.contains("LABEL: /etc/hostname is not a font"));
  EXPECT_EQ(label->getTexture(), nullptr);
}

// Three labels ask for two distinct pairs of file and size, 24 twice and 30 once, hence two open
// fonts.
TEST_F(LabelTest, OpenFontsAreSharedByFileAndSize) {
  Label::createWithTTF("a", kFont, 24);
  Label::createWithTTF("b", kFont, 24);
  Label::createWithTTF("c", kFont, 30);
  EXPECT_EQ(FontCache::getInstance()->getFontCount(), 2u);
}

TEST_F(LabelTest, LabelKeepsDrawingAfterTheFontCacheIsEmptied) {
  Label* label = Label::createWithTTF("Hi", kFont, 40);
  FontCache::getInstance()->removeAllFonts();
  // The new text forces a render after the cache was emptied, so reusing the old texture would not
  // be enough.
  label->setString("Hello");  // renders with the font it still holds
  EXPECT_GT(inkPixels(label, Rect(Vec2::ZERO, label->getContentSize())), 100);
}

TEST_F(LabelTest, SystemFontNameFallsBackToTheFallbackFile) {
  Label* label = Label::createWithSystemFont("Hi", "Helvetica", 30);
  // The requested name is reported unchanged even though another file supplies the glyphs.
  EXPECT_EQ(label->getSystemFontName(), "Helvetica");
  EXPECT_EQ(label->getSystemFontSize(), 30);
  EXPECT_GT(inkPixels(label, Rect(Vec2::ZERO, label->getContentSize())), 50);
}

TEST_F(LabelTest, NodeColourAndOpacityTintTheText) {
  Label* label = Label::createWithTTF("M", kFont, 80);
  label->setColor(Color3B(255, 0, 0));
  const Rect box(Vec2::ZERO, label->getContentSize());
  ASSERT_GT(inkPixels(label, box), 100);
  int white = 0, red = 0;
  for (float y = 0.5f; y < box.getMaxY(); y += 1) {
    for (float x = 0.5f; x < box.getMaxX(); x += 1) {
      const Color4B c = canvas.at({x, y});
      white += c == kWhite ? 1 : 0;
      red += c == kRed ? 1 : 0;
    }
  }
  // The node colour multiplies the white text, so no pure white may remain, while fully covered
  // pixels come out as pure red.
  EXPECT_EQ(white, 0);
  EXPECT_GT(red, 50);
  label->setOpacity(0);
  EXPECT_EQ(inkPixels(label, box), 0);
}

}  // namespace
}  // namespace ge
