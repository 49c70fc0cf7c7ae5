// The page indicator: dot geometry from the highlight's picture size, the
// guards on the page count and the current page, and picture swaps.

#include "QXPageController.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/AutoreleasePool.h"
#include "resources/FileUtils.h"
#include "resources/ResourcesTestSupport.h"
#include "resources/TextureCache.h"
#include "testing/HeadlessDriver.h"

namespace {

// Checks the page indicator's layout and state against positions worked out by hand. Each test
// creates a controller on a headless driver, changes the page count, current page or pictures, and
// reads back dots, highlight and content size. With a highlight of width w and a gap of 5, n pages
// are n * w + (n + 1) * 5 wide and the centre of page p lies at 5 + w / 2 + p * (w + 5). Pictures
// come from a scratch folder first and then from the asset folder, so a test can replace one by
// writing a file before the controller loads it.
std::string assetRoot() {
  const char* dir = std::getenv("GE_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/assets/";
}

// The generated page dots are 20 x 20.
class PageControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver = std::make_unique<ge::testing::HeadlessDriver>();
    ge::FileUtils::resetForTests();
    // The order matters: the scratch folder must come first for a written picture to win over an
    // asset of the same name.
    ge::FileUtils::getInstance()->setSearchPaths({folder.path(), assetRoot()});
  }
  void TearDown() override {
    // Nodes are let go while the driver still exists; the texture and file caches are reset after
    // it, so the next test loads its pictures afresh.
    ge::AutoreleasePool::current().clear();
    driver.reset();
    ge::TextureCache::resetForTests();
    ge::FileUtils::resetForTests();
  }

  // A plain square picture of the given side in the scratch folder, which is
  // searched before the assets.
  void writeSquare(const std::string& name, int side) {
    // Names such as "img/UI/point_s.png" contain folders that the new scratch folder lacks, and
    // saving does not create them.
    std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    // A fatal assertion in a helper leaves only the helper; the calling test is marked failed but
    // runs on.
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0xffffffff);
    ASSERT_EQ(IMG_SavePNG(surface, folder.file(name).c_str()), 0);
    SDL_FreeSurface(surface);
  }

  // The positions are centres because the dots are anchored in their middle.
  static std::vector<float> dotCentresX(const QXPageController& pages) {
    std::vector<float> xs;
    for (const auto& dot : pages.getDots()) xs.push_back(dot->getPosition().x);
    return xs;
  }

  ge::AutoreleasePool pool;
  ge::restest::TempDir folder;
  std::unique_ptr<ge::testing::HeadlessDriver> driver;
};

struct GeometryCase {
  long pages;
  ge::Size size;
  std::vector<float> centres;
};

// For three pages with 20-wide pictures the width is 3 * 20 + 4 * 5 = 80, and the centres start at
// 5 + 10 = 15 and go up by 25.
TEST_F(PageControllerTest, DotsSitFivePointsApartInsideTheIndicator) {
  const std::vector<GeometryCase> cases = {
      {1, ge::Size(30, 20), {15}},
      {2, ge::Size(55, 20), {15, 40}},
      {3, ge::Size(80, 20), {15, 40, 65}},
      {5, ge::Size(130, 20), {15, 40, 65, 90, 115}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.pages);
    QXPageController* pages = QXPageController::create();
    ASSERT_NE(pages, nullptr);
    pages->setNumberOfPages(c.pages);
    EXPECT_EQ(pages->getNumberOfPages(), c.pages);
    EXPECT_EQ(pages->getContentSize(), c.size);
    EXPECT_EQ(dotCentresX(*pages), c.centres);
    for (const auto& dot : pages->getDots()) {
      EXPECT_FLOAT_EQ(dot->getPosition().y, 10);
      EXPECT_EQ(dot->getParent(), pages);
      EXPECT_EQ(dot->getLocalZOrder(), QXPageController::kDotZOrder);
    }
    // A new indicator has its highlight on page 0 without any call to setCurrentPage.
    EXPECT_EQ(pages->getSelectedDot()->getPosition(), ge::Vec2(15, 10)) << "highlight on page 0";
    EXPECT_EQ(pages->getSelectedDot()->getLocalZOrder(), QXPageController::kSelectedDotZOrder);
  }
}

TEST_F(PageControllerTest, TheHighlightFollowsTheCurrentPageWithNoUpperBound) {
  QXPageController* pages = QXPageController::create();
  pages->setNumberOfPages(3);
  // Pages 3 and 7 lie past the last dot, which is page 2, yet are accepted: 15 + 3 * 25 = 90 and
  // 15 + 7 * 25 = 190.
  const std::vector<std::pair<long, float>> moves = {{2, 65}, {1, 40}, {0, 15}, {3, 90}, {7, 190}};
  for (const auto& [page, x] : moves) {
    pages->setCurrentPage(page);
    EXPECT_EQ(pages->getCurrentPage(), page);
    EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, x) << "page " << page;
    EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().y, 10);
  }
}

TEST_F(PageControllerTest, IgnoredCountsAndPagesChangeNothing) {
  QXPageController* pages = QXPageController::create();
  const ge::Size before = pages->getContentSize();
  // Zero and negative counts are refused, so an indicator that never had pages keeps its first
  // size and has no dots.
  for (long ignored : {0L, -1L}) {
    pages->setNumberOfPages(ignored);
    EXPECT_EQ(pages->getNumberOfPages(), 0);
    EXPECT_TRUE(pages->getDots().empty());
    EXPECT_EQ(pages->getContentSize(), before);
  }

  pages->setNumberOfPages(3);
  // Comparing this copy with the later list compares the sprites themselves, so equal-looking new
  // dots would fail.
  const std::vector<ge::RefPtr<ge::Sprite>> first = pages->getDots();
  pages->setNumberOfPages(3);
  EXPECT_EQ(pages->getDots(), first) << "the same count keeps the same dots";

  pages->setCurrentPage(1);
  // Moves the highlight to a place no page has. If setting the same or a negative page placed it
  // again, the 999 would be gone.
  pages->getSelectedDot()->setPositionX(999);
  pages->setCurrentPage(1);
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, 999) << "the current page again moves nothing";
  pages->setCurrentPage(-1);
  EXPECT_EQ(pages->getCurrentPage(), 1);
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, 999);
}

TEST_F(PageControllerTest, ANewCountReplacesEveryDotAndKeepsTheCurrentPage) {
  QXPageController* pages = QXPageController::create();
  pages->setNumberOfPages(3);
  pages->setCurrentPage(2);
  // Holding references keeps the removed dots alive, so their parent can be asked for and no new
  // dot can reuse an old address.
  const std::vector<ge::RefPtr<ge::Sprite>> old = pages->getDots();

  pages->setNumberOfPages(2);
  EXPECT_EQ(pages->getContentSize(), ge::Size(55, 20));
  EXPECT_EQ(dotCentresX(*pages), (std::vector<float>{15, 40}));
  for (const auto& dot : old) EXPECT_EQ(dot->getParent(), nullptr);
  for (const auto& dot : pages->getDots()) {
    for (const auto& gone : old) EXPECT_NE(dot, gone);
  }
  // Dots and the highlight are all the indicator's children.
  EXPECT_EQ(pages->getChildren().size(), 3u);
  // The current page is not cut down to the new count: page 2 stays although only pages 0 and 1
  // have dots.
  EXPECT_EQ(pages->getCurrentPage(), 2);
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, 65) << "the highlight stays on page 2, past the dots";
}

// Plain dots are placed by the highlight's size and centred whatever their own.
TEST_F(PageControllerTest, GeometryComesFromTheHighlightPicture) {
  // Written before create(), which loads the pictures. The highlight is now 30 wide while the
  // plain dots stay 20, so the two sizes can be told apart.
  writeSquare("img/UI/point_s.png", 30);
  QXPageController* pages = QXPageController::create();
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().y, 15) << "half the highlight's height";
  pages->setNumberOfPages(2);
  // 2 * 30 + 3 * 5 = 75 wide and 30 high; with the dots' own 20 it would be 55 by 20.
  EXPECT_EQ(pages->getContentSize(), ge::Size(75, 30));
  EXPECT_EQ(dotCentresX(*pages), (std::vector<float>{20, 55}));
  for (const auto& dot : pages->getDots()) {
    EXPECT_EQ(dot->getContentSize(), ge::Size(20, 20));
    EXPECT_EQ(dot->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(dot->getPosition().y, 15);
  }
  pages->setCurrentPage(1);
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, 55);
}

TEST_F(PageControllerTest, SwappedPicturesKeepPositionsUntilTheHighlightIsPlacedAgain) {
  writeSquare("img/big.png", 40);
  writeSquare("img/small.png", 10);
  QXPageController* pages = QXPageController::create();
  pages->setNumberOfPages(3);
  pages->setCurrentPage(1);

  // The first picture goes to the highlight, the second to the plain dots. Both change size at
  // once, but nothing is laid out again, so the positions still follow from the old width of 20.
  pages->setImage("img/big.png", "img/small.png");
  EXPECT_EQ(pages->getSelectedDot()->getContentSize(), ge::Size(40, 40));
  for (const auto& dot : pages->getDots()) EXPECT_EQ(dot->getContentSize(), ge::Size(10, 10));
  EXPECT_EQ(dotCentresX(*pages), (std::vector<float>{15, 40, 65}));
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, 40);

  // The width is read when the highlight is placed: 1 * 40 + 20 + 2 * 5.
  pages->updateCurrentPageDisplay();
  EXPECT_FLOAT_EQ(pages->getSelectedDot()->getPosition().x, 70);
}

}  // namespace
