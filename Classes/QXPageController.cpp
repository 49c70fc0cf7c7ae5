/*
 * Draws a row of page dots under one movable highlight. The highlight is made first, in init,
 * because its picture size sets both the spacing and the size of the whole indicator. Setting the
 * page count lays out fresh plain dots, while setting the page just slides the highlight. The two
 * are independent: neither checks the page against the count.
 */
#include "QXPageController.h"

#include "core/Log.h"

namespace {
constexpr const char* kSelectedDotFile = "img/UI/point_s.png";
constexpr const char* kDotFile = "img/UI/point.png";
}  // namespace

QXPageController* QXPageController::create() { return ge::createRef<QXPageController>(); }

QXPageController::~QXPageController() { ge::log("~QXPageController"); }

bool QXPageController::init() {
  if (!ge::Node::init()) return false;
  selectedDot = ge::Sprite::create(kSelectedDotFile);
  // A missing picture still gives a (zero-sized) highlight, so every later
  // step has a dot to move.
  if (selectedDot == nullptr) selectedDot = ge::Sprite::create();
  selectedDot->setPositionY(selectedDot->getContentSize().height / 2);
  addChild(selectedDot, kSelectedDotZOrder);
  return true;
}

// Neighbouring centres lie one width plus one gap apart: with w = 10, dot 0 is at 0 + 5 + 5 = 10
// and dot 1 at 10 + 5 + 10 = 25.
float QXPageController::dotCentreX(int index) const {
  const float w = selectedDot->getContentSize().width;
  return index * w + w / 2 + (index + 1) * kDotGap;
}

void QXPageController::setNumberOfPages(long n) {
  if (n < 1 || n == numberOfPages) return;
  numberOfPages = static_cast<int>(n);
  // The old dots leave the node while the vector still holds references, so the pointers stay
  // valid through the removal.
  for (const auto& dot : dots) removeChild(dot.get(), true);
  dots.clear();

  const ge::Size dotSize = selectedDot->getContentSize();
  setContentSize(ge::Size(numberOfPages * dotSize.width + (numberOfPages + 1) * kDotGap, dotSize.height));
  for (int i = 0; i < numberOfPages; ++i) {
    ge::Sprite* dot = ge::Sprite::create(kDotFile);
    if (dot == nullptr) dot = ge::Sprite::create();
    addChild(dot, kDotZOrder);
    dots.emplace_back(dot);
    dot->setPosition(dotCentreX(i), dotSize.height / 2);
  }
  updateCurrentPageDisplay();
}

void QXPageController::setCurrentPage(long page) {
  if (page < 0 || page == currentPage) return;
  currentPage = static_cast<int>(page);
  updateCurrentPageDisplay();
}

void QXPageController::updateCurrentPageDisplay() { selectedDot->setPositionX(dotCentreX(currentPage)); }

void QXPageController::setImage(const std::string& selected, const std::string& normal) {
  selectedDot->setTexture(selected);
  for (const auto& dot : dots) dot->setTexture(normal);
}
