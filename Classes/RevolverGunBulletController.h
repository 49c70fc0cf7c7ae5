#pragma once
// The revolver's cylinder: six chambers, loaded or empty, element 0 under
// the hammer. It turns one chamber per pull, refills, spins to a random
// position, and keeps the odds in step with what the player has seen.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Ref.h"

class RevolverChance;
class RevolverGun;
class RevolverGunLoadBullet;

class RevolverGunBulletController : public ge::Ref {
 public:
  static constexpr int kChamberCount = 6;
  // The spin's source of uniform 32-bit values; the platform's (QXRandom)
  // unless replaced.
  using RandomSource = std::function<uint32_t()>;

  // Six loaded chambers and no links; handed out with a pending release.
  static RevolverGunBulletController* create();
  // An empty source restores the platform's.
  static void setRandomSource(RandomSource source);
  ~RevolverGunBulletController() override;

  // Resets the odds on the current chambers.
  void setRevolverChance(RevolverChance* chance);
  void setRevolverGun(RevolverGun* gun);
  void setRevolverGunLoadBullet(RevolverGunLoadBullet* magazine);

  // One pull: true when the chamber under the hammer was loaded. The chamber
  // met is empty afterwards either way.
  bool fireOneBullet();
  void reloadBullets();
  // The spin: a random rotation, then the odds start over.
  void refreshBulletStates();
  std::vector<bool> getBulletStates() const { return bulletStates; }
  // Six states, element 0 under the hammer. Leaves the odds alone: the
  // revolver screen spins the cylinder when it comes back on stage.
  void setBulletStates(std::vector<bool> states);

  int getLoadedCount() const;

 private:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  RevolverGunBulletController() = default;
  bool init();
  void resetOdds();
  void refreshLabel();

  RevolverGun* revolverGun = nullptr;
  RevolverGunLoadBullet* loadBullet = nullptr;
  RevolverChance* revolverChance = nullptr;
  std::vector<bool> bulletStates;
};
