// Compiling a document: what the format accepts and what it rejects, with
// the reason in one log line.

#include "layout/LayoutDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "core/Log.h"

namespace {

using namespace ge;

// compile() hands over the text with "doc.json" as a name for messages; no such file is read. What
// gets logged meanwhile lands in lines, which is how a test sees why a document was refused.
class LayoutDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied because a string_view owns nothing and may not outlast the call. The sink
    // points to this fixture, so TearDown() has to put the previous one back before the fixture is
    // gone.
    previous = setLogSink([this](LogPriority, std::string_view, std::string_view text) { lines.emplace_back(text); });
  }
  void TearDown() override { setLogSink(std::move(previous)); }
  std::shared_ptr<const LayoutDocument> compile(const std::string& json) { return compileLayoutDocument(json, "doc.json"); }

  std::vector<std::string> lines;
  LogSink previous;
};

// rest is pasted in right behind the root, so it must bring its own leading comma, as in ,
// "autoPlaySequenceId": 4. The text is not checked here, so a bad root or key reaches the compiler
// as written.
std::string withRoot(const std::string& root, const std::string& rest = "") {
  return R"({"version": 1, "root": )" + root + rest + "}";
}

// The document has the one node "n", so a track that names another id is an error. The text goes
// between the array's brackets, so several sequences can be passed with commas between them, as
// the rows for a duplicate id and name do.
std::string withSequence(const std::string& sequence) {
  return withRoot(R"({"class": "Node", "id": "n"})", R"(, "sequences": [)" + sequence + "]");
}

struct BadCase {
  const char* name;
  std::string json;
  const char* expected;  // in the one log line
};

TEST_F(LayoutDocumentTest, RejectsBadDocumentsWithOneLineNamingFileAndPath) {
  // A new row must log exactly one line, or the loop below fails. Indices in the expected texts
  // count from 0: in Node/1:Sprite the Sprite is the second child of the root Node, and
  // sequences[0]/tracks[0] is the first track of the first sequence. The deeply nested row closes
  // its 5000 brackets again, so depth is its sole error. The row for a keyframe after the end puts
  // time 1.5 into a sequence of 1 s, and the opacity row has 300 where 255 is the top.
  const BadCase cases[] = {
      {"not json", "{\"version\": 1, \"root\": ", "LAYOUT: doc.json: (document): not valid JSON"},
      {"nested deeper than the parser goes", withRoot(R"({"class": "Node", "properties": {"x": )" +
                                                      std::string(5000, '[') + std::string(5000, ']') + "}}"),
       "not valid JSON: Exceeded stackLimit"},
      {"trailing garbage", withRoot(R"({"class": "Node"})") + " x", "not valid JSON"},
      {"array document", "[1]", "(document): the document is not a JSON object"},
      {"no version", R"({"root": {"class": "Node"}})", "(document): missing \"version\""},
      {"version as text", R"({"version": "1", "root": {"class": "Node"}})", "\"version\": expected an integer"},
      {"future version", R"({"version": 2, "root": {"class": "Node"}})",
       "(document): unsupported version 2 (this reader reads version 1)"},
      {"no root", R"({"version": 1})", "missing \"root\""},
      {"unknown top key", withRoot(R"({"class": "Node"})", R"(, "sequence": [])"), "unknown key \"sequence\""},
      {"duplicate key", R"({"version": 1, "version": 1, "root": {"class": "Node"}})", "not valid JSON"},
      {"node without class", withRoot(R"({"properties": {}})"), "needs \"class\""},
      {"class not a string", withRoot(R"({"class": 3})"), "\"class\" is a class name"},
      {"unknown node key", withRoot(R"({"class": "Node", "colour": [1, 2, 3]})"), "Node: unknown key \"colour\""},
      {"properties not an object", withRoot(R"({"class": "Node", "properties": [1]})"), "\"properties\" is a JSON object"},
      {"children not an array", withRoot(R"({"class": "Node", "children": {}})"), "\"children\" is an array"},
      {"child path", withRoot(R"({"class": "Node", "children": [{"class": "Layer"}, {"class": "Sprite", "x": 1}]})"),
       "Node/1:Sprite: unknown key \"x\""},
      {"duplicate id", withRoot(R"({"class": "Node", "id": "a", "children": [{"class": "Node", "id": "a"}]})"),
       "duplicate id \"a\""},
      {"owner without member", withRoot(R"({"class": "Node", "owner": "root"})"), "\"owner\" without \"member\""},
      {"bad owner", withRoot(R"({"class": "Node", "member": "m", "owner": "parent"})"), "\"owner\" is \"root\" or \"owner\""},
      {"selector as text", withRoot(R"({"class": "ControlButton", "selector": "onOk"})"), "\"selector\" is {"},
      {"include with another class", withRoot(R"({"class": "Sprite", "file": "a.json"})"), "takes its class from that file"},
      {"include without file", withRoot(R"({"class": "Include"})"), "an Include node needs \"file\""},
      {"include with children", withRoot(R"({"file": "a.json", "children": []})"), "takes no children"},
      {"include with selector", withRoot(R"({"file": "a.json", "selector": {"name": "x"}})"), "takes no selector"},
      {"sequence without name", withSequence(R"({"id": 0, "duration": 1})"), "\"name\" is a non-empty string"},
      {"negative duration", withSequence(R"({"id": 0, "name": "s", "duration": -1})"), "\"duration\" is a number"},
      {"negative id", withSequence(R"({"id": -1, "name": "s", "duration": 1})"), "\"id\" is an integer >= 0"},
      {"track of unknown node",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "m", "property": "position",
                    "keyframes": [{"time": 0, "value": [0, 0]}]}]})"),
       "sequences[0]/tracks[0]: no node has the id \"m\""},
      {"unknown track property",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "n", "property": "skew",
                    "keyframes": [{"time": 0, "value": 0}]}]})"),
       "\"property\" is one of"},
      {"empty keyframes",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "n", "property": "rotation",
                    "keyframes": []}]})"),
       "non-empty array"},
      {"keyframe after the end",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "n", "property": "rotation",
                    "keyframes": [{"time": 1.5, "value": 0}]}]})"),
       "keyframes[0]: \"time\" lies outside"},
      {"keyframe value of the wrong type",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "n", "property": "visible",
                    "keyframes": [{"time": 0, "value": 1}]}]})"),
       "\"value\": expected true or false"},
      {"opacity out of range",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "n", "property": "opacity",
                    "keyframes": [{"time": 0, "value": 300}]}]})"),
       "integer out of range 0..255"},
      {"unknown easing",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [{"node": "n", "property": "rotation",
                    "keyframes": [{"time": 0, "value": 0, "easing": "bounce"}]}]})"),
       "\"easing\" is one of"},
      {"two tracks on one property",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "tracks": [
                    {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 0}]},
                    {"node": "n", "property": "rotation", "keyframes": [{"time": 1, "value": 9}]}]})"),
       "two tracks animate the same property"},
      {"callback without selector",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "callbacks": [{"time": 0}]})"), "\"selector\" is"},
      {"sound gain as text",
       withSequence(R"({"id": 0, "name": "s", "duration": 1, "sounds": [{"time": 0, "file": "a.ogg", "gain": "loud"}]})"),
       "\"gain\": expected a number"},
      {"duplicate sequence id",
       withSequence(R"({"id": 0, "name": "a", "duration": 1}, {"id": 0, "name": "b", "duration": 1})"),
       "duplicate sequence id 0"},
      {"duplicate sequence name",
       withSequence(R"({"id": 0, "name": "a", "duration": 1}, {"id": 1, "name": "a", "duration": 1})"),
       "duplicate sequence name \"a\""},
      {"chain to nowhere", withSequence(R"({"id": 0, "name": "a", "duration": 1, "next": 5})"),
       "chains to the unknown sequence id 5"},
      {"auto-play of nothing", withRoot(R"({"class": "Node"})", R"(, "autoPlaySequenceId": 4)"),
       "\"autoPlaySequenceId\" names no sequence"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    EXPECT_EQ(compile(c.json), nullptr);
    // ASSERT guards the lines[0] below, which must not be read from an empty vector. It ends the
    // whole test, so the rows after a failing one are not tried.
    ASSERT_EQ(lines.size(), 1u);
    // rfind() with position 0 can match at the start alone, so this asks for the prefix; the
    // reason on the next line may stand anywhere.
    EXPECT_EQ(lines[0].rfind("LAYOUT: doc.json: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
  }
}

TEST_F(LayoutDocumentTest, CompilesNodeTreeWithLinksAndRawProperties) {
  auto doc = compile(R"({
    // comments are allowed in hand-written files
    "version": 1,
    "root": {"class": "Screen", "id": "s", "properties": {"tag": 3},
      "children": [
        {"class": "ControlButton", "member": "btn_ok", "owner": "owner", "selector": {"name": "onOk", "target": "owner"}},
        {"file": "ccb/Panel.ccbi", "member": "panel", "properties": {"position": [1, 2]}}
      ]}})");
  ASSERT_NE(doc, nullptr);
  const LayoutNodeDesc& root = doc->root;
  EXPECT_EQ(root.className, "Screen");
  EXPECT_EQ(root.path, "Screen");
  ASSERT_EQ(root.properties.size(), 1u);
  EXPECT_EQ(root.properties[0].name, "tag");
  ASSERT_EQ(root.children.size(), 2u);
  const LayoutNodeDesc& button = root.children[0];
  // A path is the parent's path, a slash, the child's index from 0, a colon and its class; the
  // root's path is its class alone. The log lines use the same form to point at a node.
  EXPECT_EQ(button.path, "Screen/0:ControlButton");
  EXPECT_EQ(button.member, "btn_ok");
  EXPECT_EQ(button.memberOwner, LayoutTarget::Owner);
  EXPECT_EQ(button.selector, "onOk");
  EXPECT_EQ(button.selectorTarget, LayoutTarget::Owner);
  const LayoutNodeDesc& include = root.children[1];
  EXPECT_TRUE(include.isInclude());
  // The child names no class; "file" alone makes it an include and gives it the class Include. It
  // names no owner either, so its member goes to the root, the default.
  EXPECT_EQ(include.className, "Include");
  EXPECT_EQ(include.includeFile, "ccb/Panel.ccbi");
  EXPECT_EQ(include.memberOwner, LayoutTarget::Root);
  // -1 means that the document asks for no auto-play. It cannot clash with a sequence, as ids
  // below 0 are refused.
  EXPECT_EQ(doc->autoPlaySequenceId, -1);
}

TEST_F(LayoutDocumentTest, CompilesTimelinesSortedByTimeWithTypedValues) {
  // Position keyframes and call-backs are written here latest first, so the checks below would
  // fail if the compiler kept the file's order. "next": 4 points back at the sequence itself,
  // which is allowed and makes a loop.
  auto doc = compile(withSequence(R"({"id": 4, "name": "shot", "duration": 2, "next": 4,
      "tracks": [
        {"node": "n", "property": "position", "keyframes": [
          {"time": 2, "value": {"x": 50, "y": 10, "unit": ["percent", "points"]}},
          {"time": 0, "value": [1, 2], "easing": "easeInOut"}]},
        {"node": "n", "property": "scale", "keyframes": [{"time": 0, "value": 2}]},
        {"node": "n", "property": "spriteFrame", "keyframes": [{"time": 0, "value": {"file": "img/a.png"}}]},
        {"node": "n", "property": "color", "keyframes": [{"time": 0, "value": [1, 2, 3]}]}],
      "callbacks": [{"time": 1.5, "selector": "late"}, {"time": 0.5, "selector": "early", "target": "owner"}],
      "sounds": [{"time": 1, "file": "a.ogg", "pitch": 0.5}]})"));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->sequences.size(), 1u);
  const LayoutSequence& seq = doc->sequences[0];
  EXPECT_EQ(seq.id, 4);
  EXPECT_EQ(seq.nextSequenceId, 4);
  EXPECT_FLOAT_EQ(seq.duration, 2);
  const auto& position = seq.tracks[0].keyframes;
  ASSERT_EQ(position.size(), 2u);
  EXPECT_EQ(position[0].time, 0);
  EXPECT_EQ(position[0].easing, LayoutEasing::EaseInOut);
  EXPECT_EQ(position[1].point.unitX, LayoutUnit::Percent);
  EXPECT_EQ(position[1].point.unitY, LayoutUnit::Points);
  // Percent is taken of the size passed in, axis by axis: x is 50 percent of 300 = 150, while y is
  // in points and stays 10 whatever the height.
  EXPECT_EQ(position[1].point.resolve(Size(300, 100)), Vec2(150, 10));
  // A single number given for the scale counts for both axes.
  EXPECT_EQ(seq.tracks[1].keyframes[0].point.value, Vec2(2, 2));
  EXPECT_TRUE(seq.tracks[2].keyframes[0].image.isFile);
  EXPECT_EQ(seq.tracks[3].keyframes[0].color, Color3B(1, 2, 3));
  ASSERT_EQ(seq.callbacks.size(), 2u);
  EXPECT_EQ(seq.callbacks[0].selector, "early");
  EXPECT_EQ(seq.callbacks[0].target, LayoutTarget::Owner);
  EXPECT_EQ(seq.callbacks[1].target, LayoutTarget::Root);
  ASSERT_EQ(seq.sounds.size(), 1u);
  EXPECT_FLOAT_EQ(seq.sounds[0].pitch, 0.5f);
  // The document leaves out pan and gain, so 0 and 1 are the defaults; the pitch above was given.
  EXPECT_FLOAT_EQ(seq.sounds[0].pan, 0.0f);
  EXPECT_FLOAT_EQ(seq.sounds[0].gain, 1.0f);
  // The lookup returns a pointer into the document, so it is valid no longer than doc. A number is
  // compared with the id, not the position: 4 finds the sequence, 0 finds none although the
  // sequence sits at index 0.
  EXPECT_EQ(doc->findSequence("shot"), &seq);
  EXPECT_EQ(doc->findSequence(4), &seq);
  EXPECT_EQ(doc->findSequence(0), nullptr);
  EXPECT_TRUE(lines.empty());
}

}  // namespace

namespace {

TEST(LayoutFormatDocTest, ExampleOfTheFormatDocumentCompiles) {
  // Without the variable the path starts from the working directory, so the test must then be run
  // from the source root.
  const char* root = std::getenv("GE_TEST_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/docs/layout-format.md");
  ASSERT_TRUE(in) << "docs/layout-format.md";
  // The extra parentheses around the first argument keep this line from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t example = text.find("## Example");
  ASSERT_NE(example, std::string::npos);
  // The search starts at the heading, so JSON blocks earlier in the document are skipped.
  const size_t begin = text.find("```json\n", example);
  ASSERT_NE(begin, std::string::npos);
  // 8 is the length of the opening fence with its line break. Searching from begin + 8 keeps the
  // opening fence from being taken for the closing one. With begin at 100 and end at 150 the
  // example is the 42 characters from 108 on.
  const size_t end = text.find("```", begin + 8);
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(ge::compileLayoutDocument(text.substr(begin + 8, end - begin - 8), "layout-format.md"), nullptr);
}

}  // namespace
