#pragma once
// The odds shown on the revolver screen: the probability that the next pull
// fires. The player knows the loading pattern but not where the cylinder
// stopped, so every starting position that agrees with the pulls since the
// last reset counts as equally likely.

#include <string>
#include <vector>

#include "core/Ref.h"

class RevolverChance : public ge::Ref {
 public:
  // Handed out with a pending release; the owner keeps its own reference.
  static RevolverChance* createWithChamberSize(int chamberSize);
  ~RevolverChance() override;

  // Forgets the pulls and takes the pattern (true = loaded, cylinder order).
  void resetChance(std::vector<bool> states);
  // One pull: true when it fired. Pulls beyond the chamber count are not recorded.
  void onShoot(bool fired);
  void calculateChance();
  float getChance() const { return chance; }
  // The chance as a percentage, e.g. "16.67%".
  std::string getChanceString() const;

 private:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  RevolverChance() = default;
  bool init(int size);
  bool agreesWithHistory(int start) const;

  std::vector<bool> chamberLoaded;
  std::vector<bool> shotFired;
  float chance = 0.0f;
  int chamberSize = 0;
  int shotCount = 0;
};
