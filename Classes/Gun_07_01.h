#pragma once
// The class the rocket launcher's layout names for its root.

#include "GunRocket.h"
#include "layout/NodeLoader.h"

class Gun_07_01 : public GunRocket {
 public:
  static Gun_07_01* create();
  // Reads "ccb/Gun/08/gun_08_01.ccbi"; null when the file holds no Gun_07_01.
  static Gun_07_01* createNode();
  ~Gun_07_01() override;

  void onFireFinished(ge::Node* node) override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  Gun_07_01() = default;
};

class Gun_07_01Loader : public ge::LayerLoader {
 public:
  static Gun_07_01Loader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
