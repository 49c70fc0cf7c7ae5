#pragma once
// One page of the gun browser: two gun previews side by side, the left one
// at the cell's origin and the right one, mirrored, at x = 600. The browser
// reuses cells; each refill replaces both previews.

#include "core/Ref.h"
#include "widgets/TableViewCell.h"

class DataGunInfo;
class SelectGunCellOneGun;

class SelectGunCell : public ge::TableViewCell {
 public:
  static constexpr float kWidth = 1000;
  static constexpr float kHeight = 720;
  static constexpr float kRightPreviewX = 600;

  static SelectGunCell* create();
  static SelectGunCell* createNode();
  ~SelectGunCell() override;

  void initUI();
  // `right` may be null: the page then has only its left preview. A preview
  // whose layout cannot be read is left out.
  void updateWithInfo(DataGunInfo* left, DataGunInfo* right);

  void onEnter() override;

  SelectGunCellOneGun* getLeftPreview() const { return leftPreview; }
  SelectGunCellOneGun* getRightPreview() const { return rightPreview; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  SelectGunCell() = default;

 private:
  SelectGunCellOneGun* addPreview(DataGunInfo* gun, const char* side, float x);

  SelectGunCellOneGun* leftPreview = nullptr;   // child
  SelectGunCellOneGun* rightPreview = nullptr;  // child
};
