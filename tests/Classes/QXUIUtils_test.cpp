// Cloning a label: a new font-file label with the source's font, size,
// anchor and position, left/top aligned, with no fixed dimensions.

#include "QXUIUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/AutoreleasePool.h"
#include "core/Node.h"
#include "resources/FileUtils.h"
#include "testing/HeadlessDriver.h"

namespace {

// Clones one label and compares the copy with its source property by property. The source gets
// values that differ from those a new label is expected to have, so what is copied can be told
// from what is reset. The fixture supplies a headless driver and the asset folder where the font
// file is looked up, and it lets the nodes go before the driver.
constexpr const char* kFont = "PortagoITC TT.ttf";

class CloneLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ge::FileUtils::resetForTests();
    const char* dir = std::getenv("GE_TEST_BINARY_DIR");
    ge::FileUtils::getInstance()->setSearchPaths({std::string(dir ? dir : ".") + "/assets/"});
  }
  void TearDown() override {
    // The labels must go while the driver still exists.
    ge::AutoreleasePool::current().clear();
    driver.reset();
    ge::FileUtils::resetForTests();
  }
  ge::AutoreleasePool pool;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
};

TEST_F(CloneLabelTest, CopiesFontSizeAnchorAndPositionWithItsOwnText) {
  // The fixed 300 by 80 box and the right and bottom alignment are there to be lost: the clone
  // must have zero dimensions and left and top alignment.
  ge::Label* source = ge::Label::createWithSystemFont("old text", kFont, 31, ge::Size(300, 80),
                                                      ge::TextHAlignment::RIGHT, ge::TextVAlignment::BOTTOM);
  ASSERT_NE(source, nullptr);
  source->setAnchorPoint(ge::Vec2(1, 0.25f));
  source->setPosition(ge::Vec2(412, 96));
  source->setTextColor(ge::Color4B(255, 0, 0, 255));
  // The source gets a parent so that the clone's null parent means something: the caller has to
  // add the clone to a node itself.
  ge::Node* parent = ge::Node::create();
  parent->addChild(source);

  ge::Label* clone = QXUIUtils::cloneLableFrom(source, "new text");
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, source);
  EXPECT_EQ(clone->getString(), "new text");
  EXPECT_EQ(source->getString(), "old text");
  EXPECT_EQ(clone->getFontFile(), kFont) << "the system-font name is taken as a font file";
  EXPECT_FLOAT_EQ(clone->getFontSize(), 31);
  EXPECT_EQ(clone->getDimensions(), ge::Size::ZERO);
  EXPECT_EQ(clone->getHorizontalAlignment(), ge::TextHAlignment::LEFT);
  EXPECT_EQ(clone->getVerticalAlignment(), ge::TextVAlignment::TOP);
  EXPECT_EQ(clone->getAnchorPoint(), ge::Vec2(1, 0.25f));
  EXPECT_EQ(clone->getPosition(), ge::Vec2(412, 96));
  EXPECT_EQ(clone->getParent(), nullptr);
  EXPECT_GT(clone->getContentSize().width, 0) << "the font file was found and the text drawn";
}

}  // namespace
