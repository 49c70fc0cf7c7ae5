// Reading files into trees: the properties of every default class, the
// included files, and files that must give nothing at all.

#include "layout/LayoutReader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "LayoutTestClasses.h"
#include "LayoutTestSupport.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "layout/LayoutCache.h"
#include "resources/FileUtils.h"
#include "resources/Value.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"
#include "widgets/LayerColor.h"
#include "widgets/LayerGradient.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"
#include "widgets/ProgressTimer.h"
#include "widgets/Scale9Sprite.h"
#include "widgets/ScrollView.h"
#include "widgets/Sprite.h"

namespace layout_test {
namespace {

using namespace ge;

// Adds inline documents to the LayoutTest fixture. A test wraps a root object with doc(),
// readText() puts the text in a file under tempDir, and read() then takes the same path as for the
// stored files.
class LayoutReaderTest : public LayoutTest {
 protected:
  // Reads a document given as text through the real file path.
  Node* readText(const std::string& json, const std::string& name = "inline.json") {
    // With the default name every call overwrites inline.json, so the loops below reuse one file.
    // That name also shows up in the logged lines, and
    // IncludingNodesPropertiesAreThoseOfTheIncludedRootsClass compares against it.
    FileUtils::getInstance()->writeStringToFile(json, tempDir + "/" + name);
    return read(name);
  }
  // The root text is pasted in unchecked, just before the closing brace. A caller can therefore
  // close its root object early and add further top-level keys after it, as the "sequences" case
  // in ClassesRejectWhatTheyCannotTake does.
  static std::string doc(const std::string& root) { return R"({"version": 1, "root": )" + root + "}"; }
};

TEST_F(LayoutReaderTest, BuildsTheTreeWithItsProperties) {
  Node* root = read("screen.json");
  // On a null root the test stops here and prints the reader's own log lines, which say why the
  // file was refused.
  ASSERT_NE(root, nullptr) << ::testing::PrintToString(layoutLines());
  // The root has to be a TestScreen and not merely a Layer, because the checks below go through
  // the members it bound in onAssignMember.
  auto* screen = dynamic_cast<TestScreen*>(root);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getTag(), 7);
  EXPECT_EQ(screen->getName(), "screen");
  ASSERT_EQ(screen->getChildrenCount(), 6u);

  // The widgets are reached through the bound members and not by searching the children, so these
  // checks cover both the binding and the properties.
  ControlButton* button = screen->okButton.get();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getPosition(), Vec2(100, 100));
  EXPECT_EQ(button->getPreferredSize(), Size(80, 40));
  EXPECT_FALSE(button->getZoomOnTouchDown());
  EXPECT_NE(button->getBackgroundSpriteFrameForState(Control::State::NORMAL), nullptr);

  Sprite* icon = screen->icon.get();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->getSpriteFrameName(), "icon.png");
  EXPECT_EQ(icon->getContentSize(), Size(8, 8));
  // 640 is 50 percent of 1280 and 180 is 25 percent of 720.
  EXPECT_EQ(icon->getPosition(), Vec2(640, 180));  // percent of the 1280 x 720 screen
  EXPECT_EQ(icon->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(icon->getOpacity(), 200);
  EXPECT_TRUE(icon->isFlippedX());

  EXPECT_EQ(screen->panelLayer->getContentSize(), Size(640, 100));
  EXPECT_FALSE(screen->panelLayer->isVisible());
  EXPECT_EQ(screen->anchor->getRotation(), 45);
  // The item is a child of a Menu, so its position is relative to that Menu. The next line pins
  // the Menu to the origin.
  EXPECT_EQ(screen->goItem->getPosition(), Vec2(600, 300));
  EXPECT_EQ(screen->goItem->getParent()->getPosition(), Vec2(0, 0));
  EXPECT_NE(dynamic_cast<Menu*>(screen->goItem->getParent()), nullptr);
}

// An included root is built from its own file first and the including node's properties are laid
// over it. Size and opacity show what is kept, position shows what is replaced.
TEST_F(LayoutReaderTest, IncludedRootTakesItsFileAndTheIncludingNodesOverrides) {
  auto* screen = dynamic_cast<TestScreen*>(read("screen.json"));
  ASSERT_NE(screen, nullptr);
  TestPanel* panel = screen->panel.get();
  ASSERT_NE(panel, nullptr);
  // The included root hangs directly under the screen, with no extra node between them for the
  // include.
  EXPECT_EQ(panel->getParent(), screen);
  EXPECT_EQ(panel->getContentSize(), Size(400, 300));  // from panel.json
  EXPECT_EQ(panel->getOpacity(), 128);                 // from panel.json
  EXPECT_EQ(panel->getPosition(), Vec2(300, 200));     // the including node wins
  // The badge is a member of TestPanel, so a node of the included file is bound to that file's own
  // root and not to the screen that includes it.
  ASSERT_NE(panel->badge, nullptr);
  EXPECT_EQ(panel->badge->getParent(), panel);
}

// Each case pairs the JSON of one root node with a check on the node it makes. A typeid comparison
// demands the exact class, so a subclass would fail it. The casts to references throw
// std::bad_cast on a wrong class, which fails the test without a null check.
TEST_F(LayoutReaderTest, DefaultLibraryMakesEveryEngineClass) {
  // An absolute path, so the Label and ControlButton cases depend on this font being installed on
  // the machine that runs the tests.
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  struct Case {
    std::string json;
    // Must return void: the ASSERT macros in a check use a plain return, and so leave just that
    // check and not the whole test.
    std::function<void(Node*)> check;
  };
  const Case cases[] = {
      {R"({"class": "Node"})", [](Node* n) { EXPECT_EQ(typeid(*n), typeid(Node)); }},
      {R"({"class": "Layer"})", [](Node* n) { EXPECT_EQ(typeid(*n), typeid(Layer)); }},
      {R"({"class": "Sprite", "properties": {"spriteFrame": "badge.png", "flipY": true}})",
       [](Node* n) { EXPECT_TRUE(dynamic_cast<Sprite&>(*n).isFlippedY()); }},
      {R"({"class": "Scale9Sprite", "properties": {"spriteFrame": "icon.png", "capInsets": [2, 2, 4, 4],
                                                  "preferredSize": [30, 20]}})",
       [](Node* n) {
         auto& s = dynamic_cast<Scale9Sprite&>(*n);
         EXPECT_EQ(s.getCapInsets(), Rect(2, 2, 4, 4));
         EXPECT_EQ(s.getPreferredSize(), Size(30, 20));
       }},
      {R"({"class": "ProgressTimer", "properties": {"sprite": "icon.png", "type": "bar", "midpoint": [0, 0.5],
                                                   "barChangeRate": [1, 0], "percentage": 40}})",
       [](Node* n) {
         auto& p = dynamic_cast<ProgressTimer&>(*n);
         EXPECT_EQ(p.getSprite()->getSpriteFrameName(), "icon.png");
         EXPECT_EQ(p.getMidpoint(), Vec2(0, 0.5f));
         EXPECT_EQ(p.getBarChangeRate(), Vec2(1, 0));
         EXPECT_FLOAT_EQ(p.getPercentage(), 40);
       }},
      {R"({"class": "Label", "properties": {"text": "Hi", "fontFile": ")" + font +
           R"(", "fontSize": 20, "horizontalAlignment": "center", "textColor": [1, 2, 3, 4]}})",
       [](Node* n) {
         auto& l = dynamic_cast<Label&>(*n);
         EXPECT_EQ(l.getString(), "Hi");
         EXPECT_FLOAT_EQ(l.getFontSize(), 20);
         EXPECT_EQ(l.getHorizontalAlignment(), TextHAlignment::CENTER);
         EXPECT_EQ(l.getTextColor(), Color4B(1, 2, 3, 4));
         EXPECT_EQ(l.getRenderCount(), 1u);  // made with every text property at once
       }},
      {R"({"class": "LayerColor", "properties": {"color": [10, 20, 30], "opacity": 40, "contentSize": [5, 6]}})",
       [](Node* n) {
         EXPECT_EQ(typeid(*n), typeid(LayerColor));
         EXPECT_EQ(n->getColor(), Color3B(10, 20, 30));
         EXPECT_EQ(n->getOpacity(), 40);
         EXPECT_EQ(n->getContentSize(), Size(5, 6));
       }},
      {R"({"class": "LayerGradient", "properties": {"startColor": [1, 2, 3, 4], "endColor": [5, 6, 7], "vector": [1, 0]}})",
       [](Node* n) {
         auto& g = dynamic_cast<LayerGradient&>(*n);
         // A colour of four numbers is split here: the first three become the colour and the
         // fourth the opacity. The end colour has three numbers, and its opacity comes out as 255.
         EXPECT_EQ(g.getStartColor(), Color3B(1, 2, 3));
         EXPECT_EQ(g.getStartOpacity(), 4);
         EXPECT_EQ(g.getEndColor(), Color3B(5, 6, 7));
         EXPECT_EQ(g.getEndOpacity(), 255);
         EXPECT_EQ(g.getVector(), Vec2(1, 0));
       }},
      {R"({"class": "Menu", "properties": {"enabled": false}, "children": [
           {"class": "MenuItemImage", "properties": {"contentSize": [50, 60], "enabled": false}}]})",
       [](Node* n) {
         auto& m = dynamic_cast<Menu&>(*n);
         EXPECT_FALSE(m.isEnabled());
         EXPECT_EQ(m.getPosition(), Vec2(0, 0));
         auto& item = dynamic_cast<MenuItemImage&>(*m.getChildren().at(0));
         EXPECT_EQ(item.getContentSize(), Size(50, 60));
         EXPECT_FALSE(item.isEnabled());
       }},
      {R"({"class": "MenuItemToggle", "properties": {"selectedIndex": 1}, "children": [
           {"class": "MenuItemImage", "properties": {"normal": "icon.png"}},
           {"class": "MenuItemImage", "properties": {"normal": "badge.png"}}]})",
       [](Node* n) {
         auto& t = dynamic_cast<MenuItemToggle&>(*n);
         EXPECT_EQ(t.getSubItems().size(), 2u);
         // The second of two sub-items is selected although "selectedIndex" stands before
         // "children" in the text. The index has a meaning only once the sub-items exist; an empty
         // toggle refuses even index 0, as a later test shows.
         EXPECT_EQ(t.getSelectedIndex(), 1u);
       }},
      {R"({"class": "ControlButton", "properties": {"titles": {"normal": "Go", "disabled": "No"},
           "titleFontFile": ")" + font + R"(", "titleFontSize": 18, "titleColors": {"normal": [9, 8, 7]},
           "backgroundSpriteFrames": {"normal": "icon.png", "highlighted": "badge.png"}, "enabled": false}})",
       [](Node* n) {
         auto& b = dynamic_cast<ControlButton&>(*n);
         EXPECT_EQ(b.getTitleForState(Control::State::NORMAL), "Go");
         EXPECT_EQ(b.getTitleForState(Control::State::DISABLED), "No");
         EXPECT_EQ(b.getTitleColorForState(Control::State::NORMAL), Color3B(9, 8, 7));
         // Gives only a frame for the highlighted state, not which one; the frame's name is not
         // compared.
         EXPECT_NE(b.getBackgroundSpriteFrameForState(Control::State::HIGH_LIGHTED), nullptr);
         EXPECT_FALSE(b.isEnabled());
       }},
      {R"({"class": "ScrollView", "properties": {"viewSize": [300, 200], "direction": "horizontal",
           "contentSize": [900, 200], "bounceable": false},
           "children": [{"class": "Node", "properties": {"position": {"x": 50, "y": 50, "unit": "percent"}}}]})",
       [](Node* n) {
         auto& v = dynamic_cast<ScrollView&>(*n);
         EXPECT_EQ(v.getViewSize(), Size(300, 200));
         EXPECT_EQ(v.getDirection(), ScrollView::Direction::HORIZONTAL);
         EXPECT_EQ(v.getContentSize(), Size(900, 200));
         EXPECT_FALSE(v.isBounceable());
         // Guards the [0] on the next line, which would be undefined on an empty list.
         ASSERT_EQ(v.getContainer()->getChildrenCount(), 1u);
         // 50 percent of the 900 x 200 content is (450, 100). Measured against the 300 x 200 view,
         // x would be 150, so the case tells the two apart.
         EXPECT_EQ(v.getContainer()->getChildren()[0]->getPosition(), Vec2(450, 100));  // of the container
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Node* node = readText(doc(c.json));
    ASSERT_NE(node, nullptr) << ::testing::PrintToString(layoutLines());
    c.check(node);
    // A node alone is not enough, since a missing picture still gives one. The empty log shows
    // that every name and value in the case was accepted.
    EXPECT_TRUE(layoutLines().empty()) << ::testing::PrintToString(layoutLines());
  }
}

TEST_F(LayoutReaderTest, CommonPropertiesApplyToAnyClass) {
  Node* node = readText(doc(R"({"class": "Node", "properties": {
      "contentSize": {"width": 10, "height": 50, "unit": "percent"}, "anchorPoint": [0.5, 1],
      "position": {"x": 100, "y": 25, "unit": ["points", "percent"]}, "scale": [2, 3], "scaleY": 4,
      "rotation": -30, "visible": false, "opacity": 0, "color": [1, 2, 3], "tag": -5, "name": "n",
      "localZOrder": 3, "cascadeOpacity": true, "cascadeColor": true}})"));
  ASSERT_NE(node, nullptr) << ::testing::PrintToString(layoutLines());
  // 10 percent of 1280 is 128 and 50 percent of 720 is 360; a root has the screen as its parent
  // size.
  EXPECT_EQ(node->getContentSize(), Size(128, 360));
  EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 1));
  // The unit may differ for each axis: x stays 100 points, while y is 25 percent of 720, which is
  // 180.
  EXPECT_EQ(node->getPosition(), Vec2(100, 180));
  EXPECT_EQ(node->getScaleX(), 2);
  // "scale" gives 2 and 3, then "scaleY" replaces the 3 with 4 and leaves x alone.
  EXPECT_EQ(node->getScaleY(), 4);
  EXPECT_EQ(node->getRotation(), -30);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getColor(), Color3B(1, 2, 3));
  EXPECT_EQ(node->getTag(), -5);
  EXPECT_EQ(node->getName(), "n");
  EXPECT_EQ(node->getLocalZOrder(), 3);
  EXPECT_TRUE(node->isCascadeOpacityEnabled());
  EXPECT_TRUE(node->isCascadeColorEnabled());
}

// A missing picture is the mild kind of problem: one line is logged and the Sprite is still
// returned, unlike the errors in the tests below, which refuse the whole file.
TEST_F(LayoutReaderTest, MissingPictureIsLoggedAndTheReadGoesOn) {
  Node* node = readText(doc(R"({"class": "Sprite", "properties": {"spriteFrame": "nothing.png"}})"));
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(layoutLines().size(), 1u);
  EXPECT_NE(layoutLines()[0].find("sprite frame \"nothing.png\" is not in the sprite-frame cache"), std::string::npos);
}

// A screen's frames live in a sheet that no code loads: the file names it.
TEST_F(LayoutReaderTest, SpriteSheetsListedByTheFileAreLoadedBeforeItsNodes) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  // IMG_SavePNG returns 0 on success. The surface is needed only until the file is written and is
  // freed right after.
  ASSERT_EQ(IMG_SavePNG(surface, (tempDir + "/sheet.png").c_str()), 0);
  SDL_FreeSurface(surface);
  ValueMap frame;
  // The origin and size of the frame, 12 x 10 at the corner of the 16 x 16 picture. The size
  // differs from the picture's so that the check below can tell a frame from the whole texture.
  frame["frame"] = Value("{{0,0},{12,10}}");
  frame["offset"] = Value("{0,0}");
  frame["rotated"] = Value(false);
  frame["sourceSize"] = Value("{12,10}");
  ValueMap frames;
  frames["from_sheet.png"] = Value(frame);
  ValueMap metadata;
  metadata["format"] = Value(2);
  // A bare file name; the picture and the plist are both written to tempDir.
  metadata["textureFileName"] = Value("sheet.png");
  ValueMap sheet;
  sheet["frames"] = Value(frames);
  sheet["metadata"] = Value(metadata);
  ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(sheet, tempDir + "/sheet.plist"));

  Node* node = readText(R"({"version": 1, "spriteSheets": ["sheet.plist"],
      "root": {"class": "Sprite", "properties": {"spriteFrame": "from_sheet.png"}}})");
  ASSERT_NE(node, nullptr);
  // Had the Sprite been made before its sheet was loaded, the line about a frame missing from the
  // cache would stand here.
  EXPECT_TRUE(layoutLines().empty());
  EXPECT_EQ(node->getContentSize(), Size(12, 10));
  // "spriteSheets" has to be a list. A single string refuses the whole file, even though that
  // sheet exists and the root is valid.
  EXPECT_EQ(readText(R"({"version": 1, "spriteSheets": "sheet.plist", "root": {"class": "Node"}})", "bad.json"),
            nullptr);
}

// Each of these must give nothing: no root, no member bound, no hook called,
// nothing kept alive once the frame's pool drains, and one line saying why.
TEST_F(LayoutReaderTest, BadFilesGiveNothingAndSayWhy) {
  // The expected text is the start of the line, not all of it. It holds the file, then the path
  // from the root, where "1:Layer" is the child at index 1 with its class, or "(document)" when no
  // node is to blame.
  struct Case {
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"no_such_file.json", "LAYOUT: no_such_file.json: (document): the file cannot be read"},
      {"truncated.json", "LAYOUT: truncated.json: (document): not valid JSON"},
      {"unknown_class.json",
       "LAYOUT: unknown_class.json: TestScreen/1:Layer/0:ParticleSystemQuad: no loader is registered for the class "
       "\"ParticleSystemQuad\""},
      {"wrong_version.json", "LAYOUT: wrong_version.json: (document): unsupported version 2"},
      {"wrong_type.json",
       "LAYOUT: wrong_type.json: TestScreen/1:Sprite: property \"position\": expected [x, y] or"},
      {"include_missing.json",
       "LAYOUT: include_missing.json: TestScreen/1:Include: the included file \"no_such_panel.json\" cannot be read"},
      {"include_self.json", "LAYOUT: include_self.json: Node/0:Include: \"include_self.json\" includes itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    logLines.clear();
    // The journal is a static shared by all tests in the process, so entries from earlier tests
    // have to go before it can be checked for emptiness.
    journal().clear();
    EXPECT_EQ(read(c.file), nullptr);
    // A failed read leaves no animation manager behind on the reader, neither the main one nor
    // those kept for nodes.
    EXPECT_EQ(reader->getAnimationManager(), nullptr);
    EXPECT_TRUE(reader->getAnimationManagersForNodes().empty());
    const auto lines = layoutLines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with the expected text. Only the last line is compared, so others may come before it.
    EXPECT_EQ(lines.back().rfind(c.expected, 0), 0u) << lines.back();
    // Some of these files fail after the TestScreen has been created, and still no callback may
    // have run. Binding and the loaded hooks therefore have to wait until the whole tree has been
    // read.
    EXPECT_TRUE(journal().empty()) << ::testing::PrintToString(journal());
  }
}

TEST_F(LayoutReaderTest, PartlyBuiltScreenOfABadFileIsFreed) {
  EXPECT_EQ(read("wrong_type.json"), nullptr);
  // The pool may hold the last reference to the abandoned screen, so the destructor's log line can
  // be counted only after it is drained. A count of one shows that the screen was built and then
  // destroyed.
  AutoreleasePool::current().clear();
  EXPECT_EQ(linesStartingWith("~TestScreen").size(), 1u);
}

TEST_F(LayoutReaderTest, ClassesRejectWhatTheyCannotTake) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Limits are probed one step outside: 256 for opacity, 101 for percentage, -1 for a size. The
  // last case closes its root object itself and adds "sequences" beside it; the brace appended by
  // doc() then ends the document.
  const Case cases[] = {
      {R"({"class": "Sprite", "properties": {"spriteFrame": 3}})", "property \"spriteFrame\": expected a frame name"},
      {R"({"class": "Sprite", "properties": {"text": "x"}})", "unknown property \"text\" for class Sprite"},
      {R"({"class": "Node", "properties": {"opacity": 256}})", "property \"opacity\": integer out of range 0..255"},
      {R"({"class": "Node", "properties": {"visible": "yes"}})", "property \"visible\": expected true or false"},
      {R"({"class": "Node", "properties": {"color": [1, 2]}})", "property \"color\": expected [r, g, b]"},
      {R"({"class": "Node", "properties": {"contentSize": [-1, 2]}})", "a size is not negative"},
      {R"({"class": "Node", "properties": {"position": {"x": 1, "y": 2, "unit": "em"}}})", "a unit is"},
      {R"({"class": "Sprite", "selector": {"name": "onOk"}})", "the class Sprite takes no selector"},
      {R"({"class": "Menu", "children": [{"class": "Sprite"}]})", "Menu/0:Sprite: a Menu holds only menu items"},
      {R"({"class": "Label", "properties": {"text": "x"}})", "a Label needs \"fontFile\""},
      {R"({"class": "ScrollView", "properties": {"direction": "diagonal"}})", "property \"direction\": expected one of"},
      {R"({"class": "ControlButton", "properties": {"titles": {"pressed": "x"}}})", "unknown state \"pressed\""},
      {R"({"class": "ProgressTimer", "properties": {"percentage": 101}})", "expected 0..100"},
      {R"({"class": "MenuItemToggle", "properties": {"selectedIndex": 0}})", "the toggle has no sub-items"},
      {R"({"class": "Layer", "id": "l"}, "sequences": [{"id": 0, "name": "s", "duration": 1, "tracks": [
           {"node": "l", "property": "spriteFrame", "keyframes": [{"time": 0, "value": "icon.png"}]}]}])",
       "sequences[0]/tracks[0]: spriteFrame keyframes need a Sprite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    logLines.clear();
    EXPECT_EQ(readText(doc(c.json)), nullptr);
    const auto lines = layoutLines();
    // Exactly one line: the first error ends the read, with no further messages from the levels
    // above it.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    // Searched anywhere in the line, because the file name and the node path come before the
    // message.
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
  }
}

TEST_F(LayoutReaderTest, IncludingNodesPropertiesAreThoseOfTheIncludedRootsClass) {
  FileUtils::getInstance()->writeStringToFile(doc(R"({"class": "Sprite"})"), tempDir + "/part.json");
  // The including node names a file and no class. "flipX" is accepted because part.json has a
  // Sprite as its root; a plain Node has no such property.
  Node* good = readText(doc(R"({"class": "Node", "children": [{"file": "part.json", "properties": {"flipX": true}}]})"));
  ASSERT_NE(good, nullptr);
  auto* sprite = dynamic_cast<Sprite*>(good->getChildren().at(0));
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->isFlippedX());

  logLines.clear();
  EXPECT_EQ(readText(doc(R"({"class": "Node", "children": [{"file": "part.json", "properties": {"text": "x"}}]})")),
            nullptr);
  ASSERT_EQ(layoutLines().size(), 1u);
  // The whole line is compared. It blames the including file and its Include node, where the
  // property is written, but names the class of the included root, which decides what is allowed.
  EXPECT_EQ(layoutLines()[0], "LAYOUT: inline.json: Node/0:Include: unknown property \"text\" for class Sprite");
}

}  // namespace
}  // namespace layout_test
