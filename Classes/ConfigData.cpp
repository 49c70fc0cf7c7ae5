/*
 * Loads the catalogue file into a list of categories on the first getInstance call and then
 * answers lookups by position. Each category builds its own guns, so one pass over the top-level
 * entries creates the whole tree.
 */
#include "ConfigData.h"

#include <new>

#include "DataGunType.h"
#include "core/Log.h"
#include "resources/FileUtils.h"

namespace {

ConfigData* gInstance = nullptr;

}  // namespace

ConfigData* ConfigData::getInstance() {
  if (gInstance == nullptr) {
    auto* made = new (std::nothrow) ConfigData();
    if (made != nullptr && !made->init()) {
      delete made;
      made = nullptr;
    }
    gInstance = made;  // keeps its first reference: never destroyed
  }
  return gInstance;
}

void ConfigData::resetForTests() {
  if (gInstance != nullptr) gInstance->release();
  gInstance = nullptr;
}

bool ConfigData::init() {
  const ge::ValueVector entries = ge::FileUtils::getInstance()->getValueVectorFromFile(kCatalogueFile);
  for (const ge::Value& entry : entries) {
    DataGunType* type = DataGunType::createWithValueMap(entry.asValueMap());
    // A skipped entry takes no position: if the second of three failed, the third would be found
    // at position 1.
    if (type == nullptr) continue;
    // The created record is auto-released, so this reference keeps it alive until the destructor
    // gives it back.
    type->retain();
    types.push_back(type);
  }
  return true;
}

ConfigData::~ConfigData() {
  for (DataGunType* type : types) type->release();
  ge::log("~ConfigData");
}

DataGunType* ConfigData::getTypeInfoForType(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= types.size()) return nullptr;
  return types[static_cast<size_t>(n)];
}
