/*
 * Turns the end of a drag into a snap to a whole page. The state sits in the scroll view's
 * extension slot, and the touch hooks reach it through a fresh handle for each event. The start of
 * a touch records the offset and clock, the release compares against them, picks a page and starts
 * the tween, and the gesture is then cleared. The handle's methods tolerate a null state, so a
 * view whose slot is taken simply does not page.
 */
#include "engine-changes/paging/ScrollViewPaging.h"

#include <cmath>
#include <memory>

#include "core/Clock.h"
#include "core/Log.h"

namespace ge {

class PagingState : public ScrollViewExtension {
 public:
  bool paged = false;
  Size pageAdjustSize;
  int currentPage = 0;
  int targetPage = Paging::kNoTargetPage;
  long touchStartTime = 0;
  int touchStartOffset = 0;
};

namespace {

void installHooks(ScrollView& view) {
  ScrollView::PagingHooks hooks;
  // The hooks capture nothing and build a handle from the view they are given, so they hold no
  // pointer that could go stale. That handle finds the state already in the slot and does not
  // install the hooks again.
  hooks.afterTouchBegan = [](ScrollView& v, Touch*) { Paging(v).__pageTouchBegan(); };
  hooks.onMovedTouchEnded = [](ScrollView& v, Touch*) {
    Paging paging(v);
    if (!paging.__pageTouchEnd()) return false;
    // Clearing has to follow the end step, which still needs the start offset and start time.
    paging.__pageClearTouch();
    return true;
  };
  view.setPagingHooks(std::move(hooks));
}

PagingState* attach(ScrollView& view) {
  ScrollViewExtension* slot = view.getExtension();
  if (slot == nullptr) {
    auto state = std::make_unique<PagingState>();
    // Taken before the move below, which leaves the unique_ptr empty.
    PagingState* raw = state.get();
    view.setExtension(std::move(state));
    installHooks(view);
    return raw;
  }
  auto* state = dynamic_cast<PagingState*>(slot);
  // Another add-on holds the slot: paging stays off rather than evicting it.
  GE_ASSERT(state != nullptr, "Paging: the scroll view's extension slot is taken");
  return state;
}

}  // namespace

Paging::Paging(ScrollView& view) : _view(&view), _state(attach(view)) {}

void Paging::setPaged(bool paged) {
  if (_state) _state->paged = paged;
}

bool Paging::isPaged() const { return _state && _state->paged; }

void Paging::setPageAdjustSize(const Size& size) {
  if (_state) _state->pageAdjustSize = size;
}

Size Paging::getPageAdjustSize() const { return _state ? _state->pageAdjustSize : Size::ZERO; }

int Paging::currentPage() const { return _state ? _state->currentPage : 0; }

int Paging::targetPage() const { return _state ? _state->targetPage : kNoTargetPage; }

long Paging::touchStartTime() const { return _state ? _state->touchStartTime : 0; }

int Paging::touchStartOffset() const { return _state ? _state->touchStartOffset : 0; }

bool Paging::horizontal() const { return _view->getDirection() == ScrollView::Direction::HORIZONTAL; }

bool Paging::active() const {
  const auto direction = _view->getDirection();
  return isPaged() &&
         (direction == ScrollView::Direction::HORIZONTAL || direction == ScrollView::Direction::VERTICAL);
}

// The page changes before the tween starts, so the delegate hears the new
// page on every step of the animation.
void Paging::animateAlongDirectionTo(float offset) {
  const Vec2 now = _view->getContentOffset();
  const Vec2 target = horizontal() ? Vec2(offset, now.y) : Vec2(now.x, offset);
  _view->setContentOffsetInDuration(target, kSnapDuration);
}

void Paging::qxMoveToPageWithAnimation(int page) {
  // Asking for the current page does nothing, even if the content has been scrolled away from it.
  if (!_state || page == _state->currentPage) return;
  const Size& view = _view->getViewSize();
  const float extent = horizontal() ? view.width : view.height;
  _state->currentPage = page;
  // Offsets go negative as pages advance: page 2 of a view 300 wide is at x = -600.
  animateAlongDirectionTo(-static_cast<float>(page) * extent);
}

void Paging::__pageTouchBegan() {
  if (!active()) return;
  const Vec2 offset = _view->getContentOffset();
  _state->touchStartTime = processorClock();
  _state->touchStartOffset = static_cast<int>(horizontal() ? offset.x : offset.y);
}

bool Paging::__pageTouchEnd() {
  if (!active()) return false;
  const bool across = horizontal();
  const Size& view = _view->getViewSize();
  const Size& adjust = _state->pageAdjustSize;
  const float pageSize = across ? view.width + adjust.width : view.height + adjust.height;
  // A negative adjust size can shrink the page to nothing, and the next step divides by it.
  if (pageSize <= 0) return false;

  const Size& content = _view->getContentSize();
  // This may be a fraction: content of 1000 with pages of 300 gives about 2.33, and a target of 3
  // is then cut to page 2.
  const float lastPage = (across ? content.width : content.height) / pageSize - 1;
  const Vec2 offset = _view->getContentOffset();
  // Positive when the content went toward lower coordinates: on to the next page.
  const double distance = _state->touchStartOffset - static_cast<double>(across ? offset.x : offset.y);
  const long ticks = clockTicksBetween(_state->touchStartTime, processorClock());
  // With no tick between touch and release the speed counts as 0, so that only the distance can
  // turn the page.
  const double speed = ticks != 0 ? distance / static_cast<double>(ticks) : 0.0;

  int target = _state->currentPage;
  // The distance loses its fraction before the comparison. With a page of 305 the limit is 30.5,
  // so a drag of 30.9 counts as 30 and does not turn the page.
  if (std::fabs(std::trunc(distance)) >= kTurnFraction * pageSize) {
    target += distance > 0 ? 1 : -1;
  } else if (std::fabs(std::trunc(speed)) >= kFlickSpeed) {
    target += speed > 0 ? 1 : -1;
  }
  // Both bounds apply in turn: content shorter than one page has a negative
  // last page, and the release must still end on page 0.
  if (static_cast<float>(target) > lastPage) target = static_cast<int>(lastPage);
  if (target < 0) target = 0;
  _state->targetPage = target;

  // With a view of 300, an adjust of 20 and content of 960, the page size is 320 and the last page
  // is 2. Its offset of -640 then becomes -660, which is 300 - 960.
  float newOffset = -static_cast<float>(target) * pageSize;
  // The last page ends flush with the content's far edge.
  if (static_cast<float>(target) == lastPage) newOffset -= across ? adjust.width : adjust.height;
  _state->currentPage = target;
  animateAlongDirectionTo(newOffset);
  return true;
}

void Paging::__pageClearTouch() {
  if (!_state) return;
  _state->touchStartOffset = 0;
  _state->touchStartTime = 0;
  _state->targetPage = _state->currentPage;
}

}  // namespace ge
