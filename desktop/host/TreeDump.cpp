/*
 * Turns a walk over the scene into log lines, one written per visited node before the walk moves
 * on. The lines therefore come in walk order, and a reader can rebuild the tree from their depth
 * values. Fields common to all nodes come first, then those that depend on the node's type. A null
 * root writes nothing.
 */
#include "TreeDump.h"

#include "EventLog.h"
#include "SceneWalk.h"
#include "core/Node.h"
#include "resources/Texture2D.h"
#include "widgets/Control.h"
#include "widgets/Label.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"
#include "widgets/ProgressTimer.h"
#include "widgets/Sprite.h"

namespace gunsim {
namespace {

// The order is x, y, width, height. The caller adds the result with raw() because it is already
// JSON.
std::string boxJson(const ge::Rect& box) {
  // Appended piece by piece: g++ 12 warns falsely on a "[" + ... chain here.
  std::string json = "[";
  json.append(formatNumber(box.origin.x)).append(",").append(formatNumber(box.origin.y)).append(",");
  json.append(formatNumber(box.size.width)).append(",").append(formatNumber(box.size.height)).append("]");
  return json;
}

// The frame name the sprite was set by; for a picture set by file, that
// file's path under the asset root.
std::string spriteFrame(const ge::Sprite& sprite, const std::string& assetsRoot) {
  if (!sprite.getSpriteFrameName().empty()) return sprite.getSpriteFrameName();
  const ge::Texture2D* texture = sprite.getTexture();
  if (texture == nullptr) return {};
  const std::string& key = texture->getKey();
  // rfind with position 0 tests for a prefix without searching further. With the root "/a/", the
  // key "/a/img/x.png" becomes "img/x.png"; a root without its final slash would leave
  // "/img/x.png". Keys outside the root stay whole.
  if (!assetsRoot.empty() && key.rfind(assetsRoot, 0) == 0) return key.substr(assetsRoot.size());
  return key;
}

// The members that only some kinds of node have.
void addKindFields(JsonLine& line, ge::Node* node, const std::string& assetsRoot) {
  // The tests are independent rather than an else chain, so a node that matches several types gets
  // the fields of each. A sprite without a frame name or texture still gets spriteFrame, as an
  // empty text.
  if (auto* label = dynamic_cast<ge::Label*>(node)) line.text("text", label->getString());
  if (auto* sprite = dynamic_cast<ge::Sprite*>(node)) line.text("spriteFrame", spriteFrame(*sprite, assetsRoot));
  if (auto* toggle = dynamic_cast<ge::MenuItemToggle*>(node)) line.integer("index", toggle->getSelectedIndex());
  if (auto* item = dynamic_cast<ge::MenuItem*>(node)) line.boolean("enabled", item->isEnabled());
  if (auto* control = dynamic_cast<ge::Control*>(node)) line.boolean("enabled", control->isEnabled());
  if (auto* menu = dynamic_cast<ge::Menu*>(node)) line.boolean("enabled", menu->isEnabled());
  if (auto* bar = dynamic_cast<ge::ProgressTimer*>(node)) line.number("percentage", bar->getPercentage());
}

}  // namespace

void dumpTree(ge::Node* root, EventLog& log, const std::string& assetsRoot) {
  walkTree(root, [&](const VisitedNode& v) {
    JsonLine line = log.event("node");
    line.integer("depth", v.depth)
        .text("class", v.node->getClassName())
        .text("name", v.node->getName())
        .text("member", v.node->getMemberName())
        .integer("tag", v.node->getTag())
        .boolean("visible", v.node->isVisible())
        .boolean("shown", v.shown)
        .raw("box", boxJson(worldBox(*v.node)))
        .integer("opacity", v.node->getOpacity());
    addKindFields(line, v.node, assetsRoot);
    log.write(line);
  });
}

}  // namespace gunsim
