/*
 * Sets up and tears down a complete engine for each layout test, and holds the helpers that tests
 * read layouts and inspect logs with. SetUp redirects the log first, then starts the driver,
 * points file lookup at the fixtures and a private temporary folder, and fills in the sprite
 * frames and the sound. A test normally calls read, then show, then checks captured lines.
 * TearDown releases the reader and the engine before resetting the shared caches, and gives the
 * log back near the end, so messages from the shutdown are still captured.
 */
#include "LayoutTestSupport.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LayoutTestClasses.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "layout/LayoutCache.h"
#include "layout/SoundKeyframeHook.h"
#include "resources/AudioEngine.h"
#include "resources/FileUtils.h"
#include "resources/SpriteFrame.h"
#include "resources/SpriteFrameCache.h"
#include "resources/Texture2D.h"
#include "resources/TextureCache.h"
#include "resources/UserDefault.h"

namespace layout_test {

using namespace ge;

std::string LayoutTest::fixtureDir() {
  const char* root = std::getenv("GE_TEST_SOURCE_DIR");
  return std::string(root ? root : ".") + "/tests/layout/fixtures";
}

void LayoutTest::SetUp() {
  _previousSink = setLogSink([this](LogPriority p, std::string_view tag, std::string_view text) {
    logLines.push_back({p, std::string(tag), std::string(text)});
  });
  driver = std::make_unique<ge::testing::HeadlessDriver>();
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Process id and test name together keep concurrent test processes from sharing, and then
  // deleting, each other's folder.
  tempDir = (std::filesystem::temp_directory_path() /
             ("layout-test-" + std::to_string(::getpid()) + "-" + info->name()))
                .string();
  std::filesystem::create_directories(tempDir);
  FileUtils::resetForTests();
  FileUtils::getInstance()->setSearchPaths({fixtureDir(), tempDir});
  FileUtils::getInstance()->setWritablePath(tempDir);
  LayoutCache::getInstance().clear();
  journal().clear();
  addTestFrames();
  writeSound();
}

void LayoutTest::TearDown() {
  reader.reset();
  // Cleared once while the driver still exists and again after it is gone, because destroying the
  // driver can autorelease more objects.
  AutoreleasePool::current().clear();
  driver.reset();
  AutoreleasePool::current().clear();
  setSoundKeyframeHook(nullptr);
  AudioEngine::resetForTests();
  UserDefault::resetForTests();
  SpriteFrameCache::resetForTests();
  TextureCache::resetForTests();
  FileUtils::resetForTests();
  LayoutCache::getInstance().clear();
  // The installed sink captures this fixture, so it must be replaced before the fixture is
  // destroyed.
  setLogSink(std::move(_previousSink));
  std::filesystem::remove_all(tempDir);
}

NodeLoaderLibrary* LayoutTest::testLibrary() const {
  NodeLoaderLibrary* library = NodeLoaderLibrary::newDefaultLibrary();
  library->registerNodeLoader("TestScreen", TestScreenLoader::loader());
  library->registerNodeLoader("TestPanel", TestPanelLoader::loader());
  return library;
}

Node* LayoutTest::read(const std::string& file, Ref* owner) {
  // Each call replaces the previous reader, so whatever a test asks of `reader` concerns the
  // latest file.
  reader = std::make_unique<LayoutReader>(testLibrary());
  return reader->readNodeGraphFromFile(file, owner);
}

void LayoutTest::show(Node* node) {
  Scene* scene = Scene::create();
  scene->addChild(node);
  Director::getInstance()->runWithScene(scene);
  driver->step(1, 0);
}

std::vector<std::string> LayoutTest::linesStartingWith(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const LogLine& line : logLines) {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text);
  }
  return out;
}

std::vector<LogLine> LayoutTest::assertionLines() const {
  std::vector<LogLine> out;
  for (const LogLine& line : logLines) {
    if (line.tag == "ge-assert") out.push_back(line);
  }
  return out;
}

// Four frames of one small texture, of different sizes so tests can tell them apart.
void LayoutTest::addTestFrames() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  Texture2D* texture = Texture2D::createWithSurface(surface, "layout-test-frames");
  const std::pair<const char*, float> frames[] = {
      {"icon.png", 8}, {"badge.png", 4}, {"frame_a.png", 2}, {"frame_b.png", 3}};
  for (const auto& [name, side] : frames) {
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(0, 0, side, side), false, Vec2::ZERO, Size(side, side));
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
  }
}

// A tenth of a second of 8-bit mono silence: enough for the audio engine to
// decode and report a play.
void LayoutTest::writeSound() {
  const uint32_t samples = 800, rate = 8000;
  std::ofstream out(tempDir + "/shot.wav", std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus 800 samples gives 836.
  u32(36 + samples);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate);
  u16(1);
  u16(8);
  out.write("data", 4);
  u32(samples);
  // Unsigned 8-bit samples have their midpoint at 128, so this value is silence.
  for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(128));
}

}  // namespace layout_test
