#pragma once
// The player's switches, unlocks and progress. Nothing is kept here: every
// value is read from the settings store when asked and written at once.

#include <string>

#include "core/Ref.h"

class DataGunInfo;

class DataManager : public ge::Ref {
 public:
  static DataManager* getInstance();
  ~DataManager() override;

  static bool isSoundOn();
  static bool isVibrationOn();
  static bool isAutoReload();
  static void negateSoundOn();
  static void negateViration();

  // Asked of the Java side each time: versions above 7 have locked guns.
  static bool isNewPlayer();

  static bool isGunUnlocked(DataGunInfo* info);
  static bool isGunUnlocked(const std::string& type, const std::string& index);
  // The category's score goes back to 0 first, so it always measures the
  // progress towards the category's current first locked gun.
  static void unlockGun(DataGunInfo* info);
  static void unlockGun(const std::string& type, const std::string& index);

  static int getUnlockScoreForGunType(const std::string& type);
  static void resetUnlockScoreForGunType(const std::string& type);
  // n may be negative; the sum is stored even below 0.
  static void addUnlockScoreForType(const std::string& type, int n);

  static int getLastGameMode();
  static void setLastGameMode(int mode);

 private:
  DataManager() = default;
};
