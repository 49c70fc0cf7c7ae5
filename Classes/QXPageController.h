#pragma once
// A row of page dots with one highlighted dot, placed under a paged view.
//
// All geometry uses the highlight's picture size (w, h) and a 5-point gap:
// the indicator is n * w + (n + 1) * 5 wide and h high, and dot i is centred
// at (i * w + w / 2 + (i + 1) * 5, h / 2). Plain dots are centred on those
// points whatever their own size; the highlight is drawn above them.

#include <string>
#include <vector>

#include "core/Node.h"
#include "core/Ref.h"
#include "widgets/Sprite.h"

class QXPageController : public ge::Node {
 public:
  static constexpr float kDotGap = 5.0f;
  static constexpr int kSelectedDotZOrder = 2;
  static constexpr int kDotZOrder = 0;

  static QXPageController* create();
  ~QXPageController() override;
  bool init() override;

  // Ignored below 1 and when unchanged; otherwise makes n fresh dots.
  void setNumberOfPages(long n);
  int getNumberOfPages() const { return numberOfPages; }
  // Ignored below 0 and when unchanged. No upper bound: a page past the last
  // dot moves the highlight past it.
  void setCurrentPage(long page);
  int getCurrentPage() const { return currentPage; }
  // Puts the highlight over the current page's dot.
  void updateCurrentPageDisplay();
  // Swaps the pictures (files) of the highlight and of every dot; positions stay.
  void setImage(const std::string& selected, const std::string& normal);

  ge::Sprite* getSelectedDot() const { return selectedDot; }
  const std::vector<ge::RefPtr<ge::Sprite>>& getDots() const { return dots; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  QXPageController() = default;

 private:
  float dotCentreX(int index) const;

  int currentPage = 0;
  int numberOfPages = 0;
  ge::Sprite* selectedDot = nullptr;  // child
  std::vector<ge::RefPtr<ge::Sprite>> dots;  // children, left to right
};
