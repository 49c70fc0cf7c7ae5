#pragma once
// One gun of the catalogue: how it fires, its magazine, what unlocks it.

#include <string>

#include "core/Ref.h"
#include "resources/Value.h"

class DataGunType;

class DataGunInfo : public ge::Ref {
 public:
  // Auto-released; `gunType` is the enclosing category (not owned).
  static DataGunInfo* createWithValueMap(DataGunType* gunType, const ge::ValueMap& dict);
  ~DataGunInfo() override;

  DataGunType* getGunType() const { return gunType; }
  std::string getIndex() const { return index; }
  std::string getName() const { return name; }
  int getShootMode() const { return shootMode; }
  float getThrowSpeed() const { return throwSpeed; }
  // Seconds between automatic shots.
  float getShootDuration() const;
  // The magazine holds at most 15.
  int getBulletNum() const;
  // Only new players have thresholds; for the others every gun is open.
  int getUnlockBulletNum() const;
  // The gun after this one in its category, or null for the last.
  DataGunInfo* getNextGunInfo() const;
  bool isLastGun() const;
  bool isUnlocked();
  // The analytics value that names this gun, always sent under kGunTagKey:
  // type code, "@@@@@@", type code again, "_", gun index.
  std::string getGunTag() const;
  static constexpr const char* kGunTagKey = "GunType@@@@@@GunIndex";

 private:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  DataGunInfo() = default;
  bool init(DataGunType* type, const ge::ValueMap& dict);
  // The index as a number (leading zeros ignored; not a number reads 0).
  int indexNumber() const;

  std::string index;
  std::string name;
  int shootMode = 0;
  int shootSpeed = 0;
  int bulletNum = 0;
  DataGunType* gunType = nullptr;
  int unlockBulletNum = 0;
  float throwSpeed = 0.0f;
};
