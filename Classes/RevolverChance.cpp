/*
 * Works out the odds of the next pull by trying each starting position of the cylinder against the
 * pulls seen so far. A reset stores the loading pattern, which then stays fixed while pulls are
 * added to a separate history; both steps recompute the chance, so the getters just read the
 * stored result.
 */
#include "RevolverChance.h"

#include <algorithm>
#include <cstddef>

#include "core/Log.h"

RevolverChance* RevolverChance::createWithChamberSize(int chamberSize) {
  return ge::createRef<RevolverChance>(chamberSize);
}

bool RevolverChance::init(int size) {
  chamberSize = std::max(size, 0);
  chamberLoaded.assign(chamberSize, false);
  shotFired.assign(chamberSize, false);
  return true;
}

RevolverChance::~RevolverChance() { ge::log("~RevolverChance"); }

void RevolverChance::resetChance(std::vector<bool> states) {
  shotCount = 0;
  // A shorter pattern would be read past its end; its missing chambers count as empty.
  for (int i = 0; i < chamberSize; ++i) {
    chamberLoaded[i] = static_cast<size_t>(i) < states.size() && states[i];
  }
  calculateChance();
}

void RevolverChance::onShoot(bool fired) {
  if (shotCount < chamberSize) {
    shotFired[shotCount] = fired;
    ++shotCount;
  }
  calculateChance();
}

bool RevolverChance::agreesWithHistory(int start) const {
  for (int j = 0; j < shotCount; ++j) {
    if (shotFired[j] != chamberLoaded[(start + j) % chamberSize]) return false;
  }
  return true;
}

// With one loaded chamber of six and no pulls, one start in six fires: 16.67%. After an empty pull
// five starts remain and one of them fires next: 20%.
void RevolverChance::calculateChance() {
  // Every chamber has been met since the reset, and each one that fired is empty now.
  if (shotCount >= chamberSize) {
    chance = 0.0f;
    return;
  }
  int consistentStarts = 0;
  int loadedOutcomes = 0;
  for (int start = 0; start < chamberSize; ++start) {
    if (!agreesWithHistory(start)) continue;
    ++consistentStarts;
    if (chamberLoaded[(start + shotCount) % chamberSize]) ++loadedOutcomes;
  }
  chance = consistentStarts == 0
               ? 0.0f
               : static_cast<float>(loadedOutcomes) / static_cast<float>(consistentStarts);
}

std::string RevolverChance::getChanceString() const {
  const float percent = chance * 100.0f;
  return ge::format("%.02f%%", static_cast<double>(percent));
}
