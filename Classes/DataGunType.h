#pragma once
// One category of the catalogue and its guns in display order.

#include <string>
#include <vector>

#include "core/Ref.h"
#include "resources/Value.h"

class DataGunInfo;

class DataGunType : public ge::Ref {
 public:
  // Auto-released; builds the category and all its guns.
  static DataGunType* createWithValueMap(const ge::ValueMap& dict);
  ~DataGunType() override;

  std::string getType() const { return type; }
  std::string getName() const { return name; }
  std::vector<DataGunInfo*> getGuns() const { return guns; }
  // The first gun in list order that is still locked: what the category's
  // unlock score works towards. Null when every gun is open.
  DataGunInfo* getNextUnlockedGunInfo() const;

 private:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  DataGunType() = default;
  bool init(const ge::ValueMap& dict);

  std::string type;
  std::string name;
  std::vector<DataGunInfo*> guns;  // one reference each
};
