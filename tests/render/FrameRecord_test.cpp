// A frame's recorded draw calls: what makes two frames differ, and a replay
// that sends exactly what was recorded, framed by its begin and end.

#include "render/FrameRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/AutoreleasePool.h"
#include "render/RenderTestSupport.h"

namespace ge {
namespace {

using namespace rendertest;

// Two triangles over four corners, sharing the edge between corners 1 and 2.
constexpr int kQuad[6] = {0, 1, 2, 1, 3, 2};

// One frame as plain values, so a test can copy it, alter a single part and record it again. The
// texture is a bare pointer: whoever fills it in must keep the texture alive until the frame has
// been recorded.
struct Frame {
  Color4B clear = kBlack;
  std::vector<float> placement = {1280, 720, 0, 720, 1, 719};
  const Texture2D* texture = nullptr;
  Vertex quad[4] = {{{10, 10}, kWhite, {0, 1}}, {{20, 10}, kWhite, {1, 1}},
                    {{10, 20}, kWhite, {0, 0}}, {{20, 20}, kWhite, {1, 0}}};
  int indices[6] = {0, 1, 2, 1, 3, 2};
  bool clipped = true;
  Rect clip{0, 0, 100, 100};

  // Follows the order a renderer is driven in: begin, placement, clip, triangles, matching pop,
  // end. The flag guards push and pop alike, so the clips stay balanced.
  void recordInto(FrameRecord& record) const {
    record.beginFrame(clear);
    record.setPlacement(placement);
    if (clipped) record.pushClip(clip);
    record.drawTriangles(texture, quad, 4, indices, 6);
    if (clipped) record.popClip();
    record.endFrame();
  }
};

TEST(FrameRecordTest, AnyChangeToWhatIsDrawnMakesAnotherFrame) {
  RefPtr<Texture2D> red = solidTexture(2, 2, kRed);
  RefPtr<Texture2D> green = solidTexture(2, 2, kGreen);
  struct Case {
    const char* what;
    std::function<void(Frame&)> change;
  };
  // Several changes are deliberately tiny, such as a quarter of a point or a clip width of 99
  // instead of 100. The comparison has to be exact, not within a tolerance.
  const Case cases[] = {
      {"clear colour", [](Frame& f) { f.clear = kBlue; }},
      {"output size", [](Frame& f) { f.placement[0] = 1920; }},
      {"texture", [&](Frame& f) { f.texture = green.get(); }},
      {"a corner moves", [](Frame& f) { f.quad[3].position.x += 0.25f; }},
      {"a corner's colour", [](Frame& f) { f.quad[1].color.a = 254; }},
      {"a corner's texture coordinate", [](Frame& f) { f.quad[2].texCoord.y = 0.5f; }},
      {"triangle order", [](Frame& f) { f.indices[2] = 3, f.indices[4] = 2; }},
      {"clip rectangle", [](Frame& f) { f.clip.size.width = 99; }},
      {"no clip", [](Frame& f) { f.clipped = false; }},
  };
  Frame base;
  base.texture = red.get();
  FrameRecord first, second;
  base.recordInto(first);
  base.recordInto(second);
  // Guards the loop below: a comparison that never found two records equal would pass every case
  // there.
  EXPECT_TRUE(first == second);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new copy of the base, so exactly one change sets it apart from the
    // first record.
    Frame changed = base;
    c.change(changed);
    changed.recordInto(second);
    EXPECT_FALSE(first == second);
  }
}

// What reaches a renderer, as text: the calls a record holds.
std::vector<std::string> callsOf(const FrameRecord& record) {
  // Triangles become the word "textured" or "flat", then the x of each corner, then the indices.
  // The second draw in the replay test reads "flat 7 8 9 2 1 0".
  std::vector<std::string> calls;
  for (size_t i = 0; i < record.getCallCount(); ++i) {
    const FrameRecord::Call c = record.getCall(i);
    switch (c.kind) {
      case FrameRecord::Kind::Triangles: {
        std::string call = c.texture ? "textured" : "flat";
        for (const Vertex& v : c.vertices) call += " " + std::to_string(int(v.position.x));
        for (int index : c.indices) call += " " + std::to_string(index);
        calls.push_back(call);
        break;
      }
      case FrameRecord::Kind::PushClip: calls.push_back("clip " + std::to_string(int(c.clip.size.width))); break;
      case FrameRecord::Kind::PopClip: calls.push_back("pop"); break;
    }
  }
  return calls;
}

// Counts the frames it is given around the calls.
class FrameCounter : public FrameRecord {
 public:
  // Passes the call on as well as counting it, so the clear colour reaches the base record and can
  // be compared after the replay.
  void beginFrame(Color4B clear) override {
    ++begun;
    FrameRecord::beginFrame(clear);
  }
  void endFrame() override { ++ended; }
  int begun = 0, ended = 0;
};

TEST(FrameRecordTest, ReplaySendsTheCallsInTheOrderRecorded) {
  RefPtr<Texture2D> red = solidTexture(2, 2, kRed);
  // Every corner in the two draws has its own x, so the text shows which corners arrived and in
  // what order.
  const Vertex a[4] = {{{1, 0}, kWhite, {}}, {{2, 0}, kWhite, {}}, {{3, 0}, kWhite, {}}, {{4, 0}, kWhite, {}}};
  const Vertex b[3] = {{{7, 0}, kWhite, {}}, {{8, 0}, kWhite, {}}, {{9, 0}, kWhite, {}}};
  // Runs backwards so that indices replaced by a plain 0 1 2 would be noticed.
  const int tri[3] = {2, 1, 0};
  FrameRecord record;
  record.beginFrame(kBlue);
  record.drawTriangles(red.get(), a, 4, kQuad, 6);
  record.pushClip(Rect(0, 0, 50, 50));
  record.drawTriangles(nullptr, b, 3, tri, 3);
  record.popClip();
  record.endFrame();
  const std::vector<std::string> expected = {"textured 1 2 3 4 0 1 2 1 3 2", "clip 50", "flat 7 8 9 2 1 0", "pop"};
  EXPECT_EQ(callsOf(record), expected);
  // Replaying into another record lets the same text comparison check what was sent. The counters
  // cover begin and end, which are not among the listed calls.
  FrameCounter replayed;
  record.replay(replayed);
  EXPECT_EQ(callsOf(replayed), expected);
  EXPECT_EQ(replayed.getClearColor(), kBlue);
  EXPECT_EQ(replayed.begun, 1);
  EXPECT_EQ(replayed.ended, 1);
}

// The record holds what it drew: a texture dropped by its sprite lives on
// until the record lets go, so no new texture can reuse its address unseen.
TEST(FrameRecordTest, DrawnTexturesLiveUntilTheRecordIsCleared) {
  int deleted = 0;
  const int listener = Texture2D::addDeletionListener([&](const Texture2D*) { ++deleted; });
  FrameRecord record;
  {
    // When this block ends, both the pool and the RefPtr are gone, which leaves the record as the
    // last holder of the texture.
    AutoreleasePool pool;
    RefPtr<Texture2D> red = solidTexture(2, 2, kRed);
    Frame frame;
    frame.texture = red.get();
    frame.recordInto(record);
  }
  EXPECT_EQ(deleted, 0);
  record.clear();
  EXPECT_EQ(deleted, 1);
  // The listener refers to the local counter, so it must be removed before the test returns.
  Texture2D::removeDeletionListener(listener);
}

}  // namespace
}  // namespace ge
