/*
 * Builds a category and its guns from one catalogue entry, and finds the gun the player has to
 * unlock next. The guns keep a plain pointer back to the category, which in turn holds the
 * references.
 */
#include "DataGunType.h"

#include "DataGunInfo.h"
#include "core/Log.h"

namespace {

const ge::Value& entry(const ge::ValueMap& dict, const char* key) {
  auto it = dict.find(key);
  return it != dict.end() ? it->second : ge::Value::Null;
}

}  // namespace

DataGunType* DataGunType::createWithValueMap(const ge::ValueMap& dict) {
  return ge::createRef<DataGunType>(dict);
}

bool DataGunType::init(const ge::ValueMap& dict) {
  type = entry(dict, "type").asString();
  name = entry(dict, "name").asString();
  for (const ge::Value& gun : entry(dict, "guns").asValueVector()) {
    // The gun only stores this pointer during creation, so passing a half-built category works.
    DataGunInfo* info = DataGunInfo::createWithValueMap(this, gun.asValueMap());
    if (info == nullptr) continue;
    info->retain();
    guns.push_back(info);
  }
  return true;
}

DataGunType::~DataGunType() {
  for (DataGunInfo* gun : guns) gun->release();
  ge::log("~DataGunType");
}

DataGunInfo* DataGunType::getNextUnlockedGunInfo() const {
  for (DataGunInfo* gun : guns) {
    // Despite the method's name, this picks a locked gun: with 01 and 02 open and 03 locked, it
    // returns 03.
    if (!gun->isUnlocked()) return gun;
  }
  return nullptr;
}
