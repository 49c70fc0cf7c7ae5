/*
 * Holds the cylinder as a list whose front is the chamber under the hammer, so a pull or a spin
 * moves elements from front to back. It reports pulls to the odds object and hands it the whole
 * pattern again after a refill or a spin. The odds, the gun and the magazine are plain pointers
 * that this object does not keep alive.
 */
#include "RevolverGunBulletController.h"

#include <stdlib.h>

#include <algorithm>
#include <utility>

#include "QXRandom.h"
#include "RevolverChance.h"
#include "RevolverGun.h"
#include "core/Log.h"

namespace {

// Twelve values, so each of the six rotations comes up for two of them.
constexpr uint32_t kSpinDraws = 12;

RevolverGunBulletController::RandomSource& randomSource() {
  static RevolverGunBulletController::RandomSource source;
  return source;
}

uint32_t drawRandom() { return randomSource() ? randomSource()() : QXRandom::platformRandom(); }

}  // namespace

RevolverGunBulletController* RevolverGunBulletController::create() {
  return ge::createRef<RevolverGunBulletController>();
}

void RevolverGunBulletController::setRandomSource(RandomSource source) { randomSource() = std::move(source); }

bool RevolverGunBulletController::init() {
  bulletStates.assign(kChamberCount, true);
  return true;
}

RevolverGunBulletController::~RevolverGunBulletController() { ge::log("~RevolverGunBulletController"); }

void RevolverGunBulletController::setRevolverChance(RevolverChance* chance) {
  revolverChance = chance;
  resetOdds();
}

void RevolverGunBulletController::setRevolverGun(RevolverGun* gun) { revolverGun = gun; }

void RevolverGunBulletController::setRevolverGunLoadBullet(RevolverGunLoadBullet* magazine) {
  loadBullet = magazine;
}

bool RevolverGunBulletController::fireOneBullet() {
  const bool loaded = bulletStates.front();
  // The chamber just met goes to the back as empty. From loaded, empty, loaded and three empties,
  // the pull fires and leaves empty, loaded and four empties.
  bulletStates.erase(bulletStates.begin());
  bulletStates.push_back(false);
  if (revolverChance != nullptr) revolverChance->onShoot(loaded);
  return loaded;
}

void RevolverGunBulletController::reloadBullets() {
  std::fill(bulletStates.begin(), bulletStates.end(), true);
  // The order matters: the odds are taken from the chambers just filled, and the label then reads
  // the new odds.
  resetOdds();
  refreshLabel();
}

void RevolverGunBulletController::refreshBulletStates() {
  // Turns run from 0 to 11, and with six chambers 7 turns end where 1 does. A spin moves the
  // cartridges but keeps their number.
  const uint32_t turns = drawRandom() % kSpinDraws;
  for (uint32_t i = 0; i < turns; ++i) {
    const bool chamber = bulletStates.front();
    bulletStates.erase(bulletStates.begin());
    bulletStates.push_back(chamber);
  }
  resetOdds();
  refreshLabel();
}

void RevolverGunBulletController::setBulletStates(std::vector<bool> states) { bulletStates = std::move(states); }

int RevolverGunBulletController::getLoadedCount() const {
  return static_cast<int>(std::count(bulletStates.begin(), bulletStates.end(), true));
}

void RevolverGunBulletController::resetOdds() {
  if (revolverChance != nullptr) revolverChance->resetChance(bulletStates);
}

void RevolverGunBulletController::refreshLabel() {
  if (revolverGun != nullptr) revolverGun->refreshChanceLabel();
}
