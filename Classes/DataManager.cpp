/*
 * Maps switches, unlocks, scores and the last game mode to keys in the settings store, with a
 * default for values never written. Unlock and score keys are put together from a prefix and the
 * codes of the catalogue, so these codes must stay stable for stored progress to be found again.
 */
#include "DataManager.h"

#include <new>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "QXAndroidUtils.h"
#include "core/Log.h"
#include "resources/UserDefault.h"

namespace {

constexpr const char* kSoundOn = "isSoundOn";
constexpr const char* kVibrationOn = "isVibrationOn";
constexpr const char* kAutoReload = "isAutoReload";
constexpr const char* kLastGameMode = "lastGameMode";
// Spelled as the stored data of existing players has it.
const std::string kUnlockedPrefix = "isGunUnlcoked_";
const std::string kUnlockScorePrefix = "unlockScore_";

// Versions up to this one shipped without locked guns.
constexpr int kLastVersionWithoutLocks = 7;

ge::UserDefault* store() { return ge::UserDefault::getInstance(); }

std::string unlockedKey(const std::string& type, const std::string& index) {
  // Type "02" and index "03" give "isGunUnlcoked_02_03".
  return kUnlockedPrefix + type + "_" + index;
}

}  // namespace

DataManager* DataManager::getInstance() {
  static DataManager* instance = new (std::nothrow) DataManager();  // never destroyed
  return instance;
}

DataManager::~DataManager() { ge::log("~DataManager"); }

bool DataManager::isSoundOn() { return store()->getBoolForKey(kSoundOn, true); }

bool DataManager::isVibrationOn() { return store()->getBoolForKey(kVibrationOn, true); }

bool DataManager::isAutoReload() { return store()->getBoolForKey(kAutoReload, false); }

// The old value is read through isSoundOn and its default, so the first toggle on an empty store
// writes false.
void DataManager::negateSoundOn() { store()->setBoolForKey(kSoundOn, !isSoundOn()); }

void DataManager::negateViration() { store()->setBoolForKey(kVibrationOn, !isVibrationOn()); }

// Version 7 gives false and version 8 true, whatever the player has done before.
bool DataManager::isNewPlayer() { return QXAndroidUtils::getAppVersion() > kLastVersionWithoutLocks; }

bool DataManager::isGunUnlocked(DataGunInfo* info) {
  return isGunUnlocked(info->getGunType()->getType(), info->getIndex());
}

bool DataManager::isGunUnlocked(const std::string& type, const std::string& index) {
  // These two rules come before the store, so such guns are open without a stored entry. The codes
  // are compared as text: "1" would not count as "01".
  if (index == "01") return true;  // the first gun of every category
  if (type == "08") return true;   // the special weapons
  return store()->getBoolForKey(unlockedKey(type, index).c_str(), false);
}

void DataManager::unlockGun(DataGunInfo* info) {
  const std::string type = info->getGunType()->getType();
  resetUnlockScoreForGunType(type);
  // This overload resets the category's score as well; the one taking strings only sets the unlock
  // flag.
  unlockGun(type, info->getIndex());
}

void DataManager::unlockGun(const std::string& type, const std::string& index) {
  store()->setBoolForKey(unlockedKey(type, index).c_str(), true);
}

int DataManager::getUnlockScoreForGunType(const std::string& type) {
  return store()->getIntegerForKey((kUnlockScorePrefix + type).c_str(), 0);
}

void DataManager::resetUnlockScoreForGunType(const std::string& type) {
  store()->setIntegerForKey((kUnlockScorePrefix + type).c_str(), 0);
}

void DataManager::addUnlockScoreForType(const std::string& type, int n) {
  // The stored score is read and written back in one step: 30 with n = -50 becomes -20.
  store()->setIntegerForKey((kUnlockScorePrefix + type).c_str(), getUnlockScoreForGunType(type) + n);
}

// The default 1 is the normal mode of the gun screen.
int DataManager::getLastGameMode() { return store()->getIntegerForKey(kLastGameMode, 1); }

void DataManager::setLastGameMode(int mode) { store()->setIntegerForKey(kLastGameMode, mode); }
