#pragma once
// The gun catalogue, read from "data/config.plist" on first use and shared
// read-only from then on. Records are owned here; everyone else holds plain
// pointers.

#include <vector>

#include "core/Ref.h"

class DataGunType;

class ConfigData : public ge::Ref {
 public:
  static constexpr const char* kCatalogueFile = "data/config.plist";

  static ConfigData* getInstance();
  ~ConfigData() override;

  // The category at 0-based position n; null when there is none.
  DataGunType* getTypeInfoForType(int n) const;
  std::vector<DataGunType*> getAllTypes() const { return types; }

  // TEST ONLY: drops the catalogue so that the next getInstance reads the
  // file again. Pointers handed out before are dangling afterwards.
  static void resetForTests();

 private:
  ConfigData() = default;
  bool init();

  std::vector<DataGunType*> types;  // one reference each
};
