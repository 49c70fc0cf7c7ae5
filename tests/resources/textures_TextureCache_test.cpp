// Pictures: decoding, textures and their deletion listeners, the texture
// cache's sharing and its asynchronous loading.

#include "resources/TextureCache.h"

#include <gtest/gtest.h>

#include <memory>

#include <SDL_image.h>

#include <chrono>
#include <map>
#include <thread>

#include "ResourcesTestSupport.h"
#include "core/AutoreleasePool.h"
#include "render/RenderTestSupport.h"
#include "resources/FileUtils.h"
#include "resources/Image.h"
#include "resources/Texture2D.h"
#include "testing/HeadlessDriver.h"

namespace ge {
namespace {

using rendertest::makeImage;

// Neighbouring pixels differ: (0,0) has an even sum and is blue, (1,0) is odd and red.
Image checker(int w, int h) {
  return makeImage(w, h, [](int x, int y) { return (x + y) % 2 ? rendertest::kRed : rendertest::kBlue; });
}

// Expects four bytes a pixel in the order R, G, B, A and coordinates inside the picture, since
// nothing is checked. Rows are stepped by pitch, which may be larger than width times 4. With a
// pitch of 64, pixel (2,4) starts at byte 4 * 64 + 2 * 4 = 264.
Color4B pixel(const Image& image, int x, int y) {
  const auto* p = static_cast<const uint8_t*>(image.getSurface()->pixels) + y * image.getSurface()->pitch + x * 4;
  return Color4B(p[0], p[1], p[2], p[3]);
}

struct DecodeCase {
  const char* label;
  bool jpeg;
  int tolerance;  // JPEG is lossy
};

class ImageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImageDecodeTest, DecodesToRGBA32WithItsSizeAndColours) {
  restest::TempDir dir;
  // The name has no extension, so the decoder has to recognise the format from the bytes.
  const std::string path = dir.file("pic");
  // Columns 0 to 7 are red and 8 to 15 white. The samples below, at x 2 and 13, stay away from the
  // edge at 8, where JPEG may mix the two colours.
  Image source = makeImage(16, 8, [](int x, int) { return x < 8 ? rendertest::kRed : rendertest::kWhite; });
  if (GetParam().jpeg) {
    // SDL_image returns 0 for success here, the reverse of the bool that saveToPNG gives.
    ASSERT_EQ(IMG_SaveJPG(source.getSurface(), path.c_str(), 95), 0);
  } else {
    ASSERT_TRUE(source.saveToPNG(path));
  }
  const std::string bytes = restest::readFile(path);
  // The path is passed only as a name; the bytes have already been read, and the failure tests
  // show that this name appears in the log.
  Image decoded = Image::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.getWidth(), 16);
  EXPECT_EQ(decoded.getHeight(), 8);
  EXPECT_TRUE(rendertest::near(pixel(decoded, 2, 4), rendertest::kRed, GetParam().tolerance));
  EXPECT_TRUE(rendertest::near(pixel(decoded, 13, 4), rendertest::kWhite, GetParam().tolerance));
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageDecodeTest,
                         ::testing::Values(DecodeCase{"png", false, 0}, DecodeCase{"jpeg", true, 12}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ImageDecodeFailureTest, BadBytesGiveNothingAndALogLine) {
  restest::LogTap log;
  // Starts with the eight-byte PNG signature, so a check of the signature alone would accept it
  // and the failure has to be noticed further on.
  const std::string garbage = "\x89PNG\r\n\x1a\n but not really";
  EXPECT_TRUE(Image::decode(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), "bad.png").isNull());
  EXPECT_TRUE(log.contains("TEXTURE: cannot decode bad.png"));
  // Missing data is told apart from damaged data by its own message, and a null pointer with size
  // 0 is accepted as input.
  EXPECT_TRUE(Image::decode(nullptr, 0, "empty.png").isNull());
  EXPECT_TRUE(log.contains("TEXTURE: no data for empty.png"));
  // The texture factory passes the failure on as a null pointer and does not build an empty
  // texture.
  EXPECT_EQ(Texture2D::createWithImageData(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), "k"),
            nullptr);
}

// A damaged picture in the assets must be one tagged log line: the PNG
// library's own complaints on standard error would reach nobody's log.
TEST(ImageDecodeFailureTest, DamagedPngsGiveNothingAndSayItInTheLogOnly) {
  restest::TempDir dir;
  Image source = makeImage(64, 64, [](int x, int y) { return (x * y) % 3 ? rendertest::kRed : rendertest::kWhite; });
  ASSERT_TRUE(source.saveToPNG(dir.file("good.png")));
  const std::string good = restest::readFile(dir.file("good.png"));
  // Finds the type letters of the first data chunk. The picture is saved by the test itself, so
  // the chunk is sure to be there unless saving went wrong.
  const size_t idat = good.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  // The type takes four bytes, so idat + 4 is the first data byte and idat + 8 the fifth, beyond
  // the two-byte zlib header. XOR with a value other than zero always changes the byte.
  flipped[idat + 8] = static_cast<char>(flipped[idat + 8] ^ 0x5A);  // the data no longer matches its CRC
  // The last cut keeps 20 bytes: 8 of signature, 4 of chunk length, 4 of chunk type and 4 of
  // width. The header chunk therefore ends before the height.
  const Case cases[] = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"a data byte flipped", flipped},
      {"the signature alone", good.substr(0, 8)},
      {"the header cut short", good.substr(0, 20)},
  };
  for (const Case& c : cases) {
    // A new tap for each case, so the line logged for one damaged picture cannot satisfy the check
    // for the next.
    restest::LogTap log;
    ::testing::internal::CaptureStderr();
    const Image decoded = Image::decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "bad.png");
    // Ends the capture. googletest allows one capture of a stream at a time, so this has to happen
    // on every pass before the next one begins.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(decoded.isNull()) << c.name;
    EXPECT_TRUE(log.contains("TEXTURE: cannot decode bad.png")) << c.name;
    EXPECT_EQ(printed, "") << c.name;
  }
}

TEST(Texture2DTest, DeletionListenersHearEachTextureOnceUntilRemoved) {
  std::vector<const Texture2D*> heard;
  const int id = Texture2D::addDeletionListener([&](const Texture2D* t) { heard.push_back(t); });
  const Texture2D* first = nullptr;
  {
    // The factory hands out an autoreleased texture and nothing here retains it, so it is
    // destroyed when this pool leaves scope, and that is when the listener is called.
    AutoreleasePool pool;
    first = Texture2D::createWithImage(checker(2, 2), "first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize(), Size(2, 2));
  }
  // By now first points to a destroyed texture. Only the address is compared; it must not be
  // dereferenced.
  EXPECT_EQ(heard, std::vector<const Texture2D*>{first});
  Texture2D::removeDeletionListener(id);
  {
    AutoreleasePool pool;
    Texture2D::createWithImage(checker(2, 2), "second");
  }
  // The second texture also died with its pool, but after the listener was removed, so the count
  // stays at 1.
  EXPECT_EQ(heard.size(), 1u);
}

// Counts the byte reads that reach FileUtils' hook, without answering them.
class CountingHook : public FileReadHook {
 public:
  // Counts under the name as it was asked for, not the full path: a.png and its full path are two
  // entries. Returning false leaves the read to FileUtils, so the pictures still load.
  bool readBytes(const std::string& requested, const std::string&, Data&) override {
    ++reads[requested];
    return false;
  }
  bool readPlist(const std::string&, const std::string&, Data&) override { return false; }
  std::map<std::string, int> reads;
};

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    FileUtils::getInstance()->setReadHook(&hook);
    ASSERT_TRUE(checker(4, 2).saveToPNG(dir.file("a.png")));
    ASSERT_TRUE(checker(6, 3).saveToPNG(dir.file("b.png")));
  }
  // Runs before the members are destroyed, so the cache and FileUtils are reset while the hook and
  // the temporary folder still exist.
  void TearDown() override {
    TextureCache::resetForTests();
    FileUtils::resetForTests();
  }
  TextureCache& cache() { return *TextureCache::getInstance(); }
  // Frames until nothing is pending (bounded: the worker is real).
  void stepUntilDone() {
    // Each pass sleeps at least 1 ms, so the worker has two seconds or more. Reaching the bound is
    // not reported here; the caller's own checks then fail.
    for (int i = 0; i < 2000 && cache().getPendingCount() > 0; ++i) {
      driver.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more frame, run even if nothing was pending, so that callbacks left for the next frame
    // are heard too.
    driver.step();
  }
  restest::TempDir dir;
  CountingHook hook;
  testing::HeadlessDriver driver;
};

TEST_F(TextureCacheTest, SamePictureByAnyNameIsOneTexture) {
  Texture2D* a = cache().addImage("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getPixelsWide(), 4);
  EXPECT_EQ(a->getKey(), dir.file("a.png"));
  EXPECT_EQ(cache().addImage("a.png"), a);
  EXPECT_EQ(cache().addImage(dir.file("a.png")), a);
  EXPECT_EQ(cache().getTextureForKey("a.png"), a);
  // A second read under the full path would be counted under that name and not show here; the
  // equal pointers and the texture count cover that route.
  EXPECT_EQ(hook.reads["a.png"], 1);
  EXPECT_EQ(cache().getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, MissingOrBrokenFileGivesNullAndLogs) {
  dir.write("broken.png", "not a picture");
  restest::LogTap log;
  EXPECT_EQ(cache().addImage("missing.png"), nullptr);
  EXPECT_TRUE(log.contains("TEXTURE: cannot read missing.png"));
  EXPECT_EQ(cache().addImage("broken.png"), nullptr);
  EXPECT_TRUE(log.contains("TEXTURE: cannot decode"));
  // Neither failure leaves an entry behind, whether the file was absent or present but unreadable
  // as a picture.
  EXPECT_EQ(cache().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncCallbacksRunOnTheMainThreadOncePerRequest) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::pair<std::string, Texture2D*>> calls;
  // Makes a callback that notes who was answered. The tag is captured by value because record's
  // parameter is gone once it returns, while calls and mainThread outlive the callbacks.
  auto record = [&](const std::string& tag) {
    return [&, tag](Texture2D* t) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      calls.emplace_back(tag, t);
    };
  };
  cache().addImageAsync("a.png", record("a1"));
  cache().addImageAsync("b.png", record("b"));
  cache().addImageAsync("a.png", record("a2"));  // while the first is still pending
  cache().addImageAsync("a.png", {});            // no handler at all
  // Nothing may be called from inside addImageAsync itself; callbacks wait for a frame.
  EXPECT_TRUE(calls.empty());
  stepUntilDone();

  // Four requests give three calls, because the one without a handler has nobody to tell but must
  // still be accepted.
  ASSERT_EQ(calls.size(), 3u);
  std::map<std::string, Texture2D*> byTag(calls.begin(), calls.end());
  ASSERT_NE(byTag["a1"], nullptr);
  EXPECT_EQ(byTag["a1"], byTag["a2"]);
  EXPECT_EQ(byTag["a1"], cache().getTextureForKey("a.png"));
  EXPECT_EQ(byTag["b"]->getPixelsWide(), 6);
  EXPECT_EQ(hook.reads["a.png"], 1);  // asked for three times, read and decoded once
  // More frames after the work is done, to catch a callback that would be delivered twice.
  driver.step(5);
  EXPECT_EQ(calls.size(), 3u);
}

// The workers share the decoding, and a small picture finishes long before a
// large one asked for first; callers still hear back in the order they asked,
// a missing file in its place too.
TEST_F(TextureCacheTest, AsyncCallbacksComeInTheOrderAskedForHoweverTheWorkersFinish) {
  // A fixed seed makes the picture the same in every run. Noise hardly compresses, so 1200 x 1200
  // pixels of it take far longer to decode than the pictures of a few pixels asked for next. The
  // unsigned arithmetic wraps by definition.
  unsigned seed = 7;
  Image noise = makeImage(1200, 1200, [&](int, int) {
    seed = seed * 1103515245u + 12345u;
    return Color4B(seed >> 24, seed >> 16, seed >> 8, 255);
  });
  ASSERT_TRUE(noise.saveToPNG(dir.file("large.png")));
  std::vector<std::string> asked = {"large.png", "a.png", "b.png", "missing.png"};
  for (int i = 0; i < 6; ++i) {
    asked.push_back("small" + std::to_string(i) + ".png");
    ASSERT_TRUE(checker(3 + i, 2).saveToPNG(dir.file(asked.back())));
  }
  asked.push_back("large.png");  // again, while it is still being decoded
  std::vector<std::string> heard;
  for (const std::string& name : asked) {
    cache().addImageAsync(name, [&heard, name](Texture2D* texture) {
      heard.push_back(name + (texture != nullptr ? "" : " (null)"));
    });
  }
  stepUntilDone();
  std::vector<std::string> expected;
  // Stops one short of the end, leaving out the repeated large.png, which is answered right after
  // the first one. Eleven requests so give ten names here plus one inserted at index 1: large,
  // large, a, b, missing (null), then the six small ones.
  for (size_t i = 0; i + 1 < asked.size(); ++i) expected.push_back(asked[i] + (asked[i] == "missing.png" ? " (null)" : ""));
  // A request for a picture already on its way is answered with it.
  expected.insert(expected.begin() + 1, "large.png");
  EXPECT_EQ(heard, expected);
}

// Where there are no threads the pictures wait for the main thread: nothing
// is decoded until it asks, a slice whose time is up stops after the picture
// it is on, and waiting for the decodes decodes the rest there, in order.
TEST_F(TextureCacheTest, OnTheMainThreadDecodesWaitForItsSlicesAndKeepTheirOrder) {
  cache().decodeOnMainThread(true);
  std::vector<std::string> heard;
  for (const char* name : {"a.png", "missing.png", "b.png"}) {
    cache().addImageAsync(name, [&heard, name](Texture2D* texture) {
      heard.push_back(std::string(name) + (texture != nullptr ? "" : " (null)"));
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time a worker would have used
  driver.step(3);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(cache().getPendingCount(), 3u);

  EXPECT_EQ(cache().decodeQueued(std::chrono::steady_clock::now()), 1u);
  driver.step();
  EXPECT_EQ(heard, std::vector<std::string>{"a.png"});

  cache().waitForDecodes();
  driver.step();
  EXPECT_EQ(heard, (std::vector<std::string>{"a.png", "missing.png (null)", "b.png"}));
  EXPECT_EQ(cache().decodeQueued(std::chrono::steady_clock::time_point::max()), 0u);
  EXPECT_EQ(cache().getPendingCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncOfACachedPictureStillCallsBackOnALaterFrame) {
  Texture2D* a = cache().addImage("a.png");
  Texture2D* got = nullptr;
  int count = 0;
  cache().addImageAsync("a.png", [&](Texture2D* t) {
    got = t;
    ++count;
  });
  EXPECT_EQ(count, 0);  // callers count their requests after asking
  // A single frame is enough here, with no waiting for a worker, because the texture is already in
  // the cache.
  driver.step();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(got, a);
}

TEST_F(TextureCacheTest, AsyncOfAMissingFileCallsBackWithNullAndLogs) {
  restest::LogTap log;
  bool called = false;
  // Starts as a real texture, so a null afterwards shows that the callback delivered it.
  Texture2D* got = rendertest::solidTexture(1, 1, rendertest::kRed);
  cache().addImageAsync("missing.png", [&](Texture2D* t) {
    called = true;
    got = t;
  });
  stepUntilDone();
  EXPECT_TRUE(called);
  EXPECT_EQ(got, nullptr);
  EXPECT_TRUE(log.contains("TEXTURE: cannot read missing.png"));
  // A later request tries again rather than waiting on the failed one.
  ASSERT_TRUE(checker(2, 2).saveToPNG(dir.file("missing.png")));
  // The same name now has a file behind it, so neither the failed request nor the failed search
  // for the file may have been remembered.
  cache().addImageAsync("missing.png", [&](Texture2D* t) { got = t; });
  stepUntilDone();
  EXPECT_NE(got, nullptr);
}

TEST_F(TextureCacheTest, ResetDropsPendingRequestsWithoutCallingThem) {
  bool called = false;
  cache().addImageAsync("a.png", [&](Texture2D*) { called = true; });
  // Resets with the request still outstanding. Its callback refers to locals of this test, so a
  // late call would be able to write into a test that has ended.
  TextureCache::resetForTests();
  FileUtils::getInstance()->setSearchPaths({dir.path()});
  driver.step(20);
  EXPECT_FALSE(called);
  EXPECT_EQ(cache().getTextureCount(), 0u);
}

// A host taking the game down drops what waits for pictures; what the
// callbacks hold (the screens that asked) goes then, not at exit.
TEST_F(TextureCacheTest, CancelledRequestsAreNeverCalledAndLetGoOfWhatTheyHold) {
  bool called = false;
  std::weak_ptr<int> watch;
  {
    // The inner block ends before the cancel, which leaves the copy captured by the callback as
    // the only owner of the int.
    auto held = std::make_shared<int>(7);
    watch = held;
    cache().addImageAsync("a.png", [&called, held](Texture2D*) { called = true; });
  }
  cache().cancelPendingRequests();
  // Checked before any frame runs: the callback has to be destroyed by the cancel itself, not at
  // the next step or when the worker finishes.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(cache().getPendingCount(), 0u);
  driver.step(20);
  EXPECT_FALSE(called);
  // The cache still serves requests made afterwards.
  Texture2D* got = nullptr;
  // Uses the name that was just cancelled, so the new request must not be tied to the abandoned
  // one.
  cache().addImageAsync("a.png", [&](Texture2D* t) { got = t; });
  stepUntilDone();
  EXPECT_NE(got, nullptr);
}

// Ten 10x10 pictures, 400 bytes of pixels each, under a budget of three.
class TextureCacheBudgetTest : public TextureCacheTest {
 protected:
  static constexpr size_t kPictureBytes = 10 * 10 * 4;
  void SetUp() override {
    TextureCacheTest::SetUp();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(checker(10, 10).saveToPNG(dir.file(name(i))));
    cache().setIdleBudget(3 * kPictureBytes);
  }
  static std::string name(int i) { return "p" + std::to_string(i) + ".png"; }
  bool cached(int i) { return cache().getTextureForKey(dir.file(name(i))) != nullptr; }
};

TEST_F(TextureCacheBudgetTest, PicturesNothingHoldsAreDroppedOldestFirstAndReadAgainWhenAskedFor) {
  RefPtr<Texture2D> shown = cache().addImage(name(0));  // a sprite would hold it so
  for (int i = 1; i <= 4; ++i) cache().addImage(name(i));
  driver.step();  // the frame's pool lets go of them
  EXPECT_EQ(cache().getIdleBytes(), 4 * kPictureBytes);
  cache().addImage(name(5));
  // p1 went: the oldest of those nothing holds; p0 is older but shown.
  EXPECT_TRUE(cached(0));
  EXPECT_FALSE(cached(1));
  EXPECT_TRUE(cached(2) && cached(3) && cached(4) && cached(5));
  EXPECT_LE(cache().getIdleBytes(), 3 * kPictureBytes + kPictureBytes);  // p5 is this frame's
  ASSERT_NE(cache().addImage(name(1)), nullptr);
  EXPECT_EQ(hook.reads[name(1)], 2);
  EXPECT_EQ(hook.reads[name(0)], 1);
}

TEST_F(TextureCacheBudgetTest, APictureAskedForInThisFrameIsNotDroppedEvenIfNothingHoldsItYet) {
  cache().setIdleBudget(0);
  Texture2D* first = cache().addImage(name(0));
  Texture2D* second = cache().addImage(name(1));
  EXPECT_EQ(cache().addImage(name(0)), first);
  EXPECT_EQ(cache().addImage(name(1)), second);
  driver.step();
  cache().addImage(name(2));
  EXPECT_FALSE(cached(0) || cached(1));
}

TEST_F(TextureCacheBudgetTest, RequestsWithoutACallbackStopDecodingOnceTheirPicturesFillTheBudget) {
  for (int i = 0; i < 8; ++i) cache().addImageAsync(name(i), nullptr);
  stepUntilDone();
  // In the order asked for: the first three fit.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cached(i), i < 3) << name(i);
  // A picture passed over is read when a screen asks for it; one a screen
  // asks for leaves room for another to be readied.
  const RefPtr<Texture2D> shown[] = {cache().addImage(name(5)), cache().addImage(name(0))};
  ASSERT_NE(shown[0], nullptr);
  cache().addImageAsync(name(6), nullptr);
  stepUntilDone();
  EXPECT_TRUE(cached(6));
  cache().addImageAsync(name(7), nullptr);
  stepUntilDone();
  EXPECT_FALSE(cached(7));
}

TEST_F(TextureCacheBudgetTest, ACallbackJoiningARequestWithoutOneAlwaysGetsThePicture) {
  for (int i = 0; i < 3; ++i) cache().addImageAsync(name(i), nullptr);
  stepUntilDone();
  std::vector<Texture2D*> got;
  for (int i = 3; i < 8; ++i) {
    cache().addImageAsync(name(i), nullptr);
    cache().addImageAsync(name(i), [&got](Texture2D* texture) { got.push_back(texture); });
  }
  stepUntilDone();
  ASSERT_EQ(got.size(), 5u);
  for (Texture2D* texture : got) EXPECT_NE(texture, nullptr);
}

}  // namespace
}  // namespace ge
