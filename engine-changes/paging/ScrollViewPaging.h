#pragma once
// Paged scrolling for the engine's scroll view (and so for its table view).
//
// When the finger is lifted after a drag the view snaps to a whole page: one
// page on when the drag went at least a tenth of a page, or was fast (a
// truncated speed of at least one point per processor-clock tick), in either
// direction; otherwise back to the page it started on. A gesture never moves
// more than one page. Paging acts only while it is switched on and the view
// scrolls horizontally or vertically; otherwise the view behaves exactly as
// the engine's own (it decelerates, and the current page stays).
//
// C++ cannot add members to the engine's class from outside, so the paging
// operations live on `ge::Paging`, a small handle on one scroll view:
//
//   ge::Paging(*tableView).setPaged(true);
//   int page = ge::Paging(*tableView).currentPage();
//   ge::Paging(*tableView).qxMoveToPageWithAnimation(page + 1);
//
// The handle keeps nothing itself: the first handle made on a view puts the
// paging state into the view's extension slot (switched off) and installs
// the view's paging hooks, so every later handle on that view sees the same
// state, which lives and dies with the view.

#include "core/Math.h"
#include "widgets/ScrollView.h"

namespace ge {

class PagingState;

class Paging {
 public:
  // The target page before any release has chosen one.
  static constexpr int kNoTargetPage = 4095;
  // Length of a snap and of a page move, in seconds.
  static constexpr float kSnapDuration = 0.2f;
  // A drag of this fraction of a page turns it.
  static constexpr double kTurnFraction = 0.1;
  // Compared with the speed after truncation to a whole number, so in effect
  // one point per clock tick.
  static constexpr double kFlickSpeed = 0.2;

  explicit Paging(ScrollView& view);

  void setPaged(bool paged);
  bool isPaged() const;
  // Added to the view size to give the page size.
  void setPageAdjustSize(const Size& size);
  Size getPageAdjustSize() const;
  int currentPage() const;
  int targetPage() const;
  long touchStartTime() const;
  int touchStartOffset() const;

  // Animates to the page (-page x view width or height, without the adjust
  // size) over kSnapDuration; the current page changes at once. No bounds
  // checks: callers keep the page within their content.
  void qxMoveToPageWithAnimation(int page);

  // The touch-handling steps, called through the view's paging hooks.
  // Records the clock and the offset when the first touch of a gesture begins.
  void __pageTouchBegan();
  // Chooses the page at the end of a drag and starts the snap; true when it
  // has taken the release over (the view then does not decelerate).
  bool __pageTouchEnd();
  // Forgets the gesture: start offset and time 0, target page = current page.
  void __pageClearTouch();

 private:
  // Paged and scrolling along one axis.
  bool active() const;
  bool horizontal() const;
  void animateAlongDirectionTo(float offset);

  ScrollView* _view;
  PagingState* _state;  // owned by the view; null when its slot holds another add-on
};

}  // namespace ge
