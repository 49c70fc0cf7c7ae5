/*
 * Fills one gun record from a dictionary and derives from it what the gun screen asks for: shot
 * interval, capped magazine, neighbours in the category and the analytics tag. Whether the gun is
 * locked is not stored here but asked of DataManager.
 */
#include "DataGunInfo.h"

#include <charconv>

#include "DataGunType.h"
#include "DataManager.h"
#include "core/Log.h"

namespace {

const ge::Value& entry(const ge::ValueMap& dict, const char* key) {
  auto it = dict.find(key);
  return it != dict.end() ? it->second : ge::Value::Null;
}

constexpr int kMagazineCap = 15;

}  // namespace

DataGunInfo* DataGunInfo::createWithValueMap(DataGunType* gunType, const ge::ValueMap& dict) {
  return ge::createRef<DataGunInfo>(gunType, dict);
}

bool DataGunInfo::init(DataGunType* type, const ge::ValueMap& dict) {
  index = entry(dict, "index").asString();
  name = entry(dict, "name").asString();
  shootMode = entry(dict, "shootMode").asInt();
  shootSpeed = entry(dict, "shootSpeed").asInt();
  bulletNum = entry(dict, "bulletNum").asInt();
  // Kept without a reference: the category already holds one on this gun, and one back would keep
  // both alive for good.
  gunType = type;
  unlockBulletNum = entry(dict, "unlockBulletNum").asInt();
  throwSpeed = entry(dict, "throwSpeed").asFloat();
  return true;
}

DataGunInfo::~DataGunInfo() { ge::log("~DataGunInfo"); }

// shootSpeed counts shots per minute, so 600 gives 0.1 seconds.
float DataGunInfo::getShootDuration() const { return static_cast<float>(60.0 / shootSpeed); }

int DataGunInfo::getBulletNum() const { return bulletNum > kMagazineCap ? kMagazineCap : bulletNum; }

int DataGunInfo::getUnlockBulletNum() const { return DataManager::isNewPlayer() ? unlockBulletNum : 0; }

int DataGunInfo::indexNumber() const {
  int value = 0;
  // Parsing stops at the first character that is no digit, and a failed parse leaves value at 0.
  std::from_chars(index.data(), index.data() + index.size(), value);
  return value;
}

DataGunInfo* DataGunInfo::getNextGunInfo() const {
  // Indexes count from 1 and the list from 0, so this gun's number is the next gun's position.
  // Index "01" gives guns[1]; in a list of three, "03" would need four entries and gives null.
  // This relies on the list being in index order.
  const int k = indexNumber();
  const auto guns = gunType->getGuns();
  // A negative index would read before the list; the data is not checked otherwise.
  if (k < 0 || guns.size() < static_cast<size_t>(k) + 1) return nullptr;
  return guns[static_cast<size_t>(k)];
}

bool DataGunInfo::isLastGun() const {
  return indexNumber() >= static_cast<int>(gunType->getGuns().size());
}

bool DataGunInfo::isUnlocked() { return DataManager::isGunUnlocked(this); }

std::string DataGunInfo::getGunTag() const {
  const std::string type = gunType->getType();
  // Type "02" with index "03" gives "02@@@@@@02_03".
  return type + "@@@@@@" + type + "_" + index;
}
