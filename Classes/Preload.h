#pragma once
// The first screen of every run: loads the pictures the first screens need,
// showing how far it has come, then queues every gun picture for background
// loading and hands over to the category menu. Its first use of the
// catalogue is what reads the catalogue file.

#include <string>

#include "core/Scene.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/Label.h"

namespace ge {
class Texture2D;
}

class Preload : public ge::Layer,
                public ge::SelectorResolver,
                public ge::MemberAssigner,
                public ge::NodeLoaderListener {
 public:
  // The screen's layout; the host checks it can be read before the launch.
  static constexpr const char* kLayoutFile = "ccb/Preload.ccbi";

  static Preload* create();
  static ge::Scene* createScene();
  static Preload* createNode();
  ~Preload() override;

  // Asks the texture cache for the picture in the background.
  void preloadOneImg(const std::string& path);
  // One finished picture, whatever texture it brings.
  void loadingCallBack(ge::Texture2D* texture);

  int getRequestedCount() const { return requestedCount; }
  int getLoadedCount() const { return loadedCount; }
  ge::Label* getPercentLabel() const { return percentLabel.get(); }

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  Preload() = default;

 private:
  // Every gun picture of the catalogue, then the category menu.
  void finishLoading();

  ge::RefPtr<ge::Label> percentLabel;  // "lb_percent"
  int requestedCount = 0;
  int loadedCount = 0;
};

class PreloadLoader : public ge::LayerLoader {
 public:
  static PreloadLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};
