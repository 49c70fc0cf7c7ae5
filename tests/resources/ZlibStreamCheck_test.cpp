// The walk over a zlib stream must agree with zlib itself: a stream it
// passes is one zlib inflates to the size asked for, and a stream zlib
// refuses never passes, whatever an encoder or damage made of it.

#include "resources/ZlibStreamCheck.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>

#include "DeflateFixtures.h"

namespace ge {
namespace {

using restest::Bytes;

Bytes samplePixels(size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  Bytes data(size);
  // Runs and noise, so that matches of every length and distance appear.
  for (size_t i = 0; i < size; ++i) {
    // Works in stretches of 40 bytes: one of a single value, then two of noise from 0 to 6. Bytes
    // 240 to 279 are all 1, for instance. The cast wraps large quotients, so at 60000 the value
    // 300 becomes 44.
    data[i] = (i / 40) % 3 == 0 ? static_cast<uint8_t>(i / 200) : static_cast<uint8_t>(random() % 7);
  }
  return data;
}

Bytes zlibCompressed(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy);
  // The bound depends on the settings just given to deflateInit2, so it comes after that call.
  // With this much room a single deflate() call can finish the stream.
  Bytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes libdeflateCompressed(const Bytes& data, int level) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  // libdeflate returns 0 when the output does not fit; a buffer of the bound's size rules that
  // out.
  Bytes out(libdeflate_zlib_compress_bound(compressor, data.size()));
  out.resize(libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  return out;
}

// zlib on the deflate body, the checksum bytes left over: the checksum's
// value is not the walk's to judge.
bool zlibInflatesTo(const Bytes& stream, size_t expectedSize) {
  // Two header bytes and four checksum bytes are the least a stream can have around its deflate
  // data.
  if (stream.size() < 6) return false;
  z_stream z{};
  // Negative window bits select raw deflate with a 32 KiB window, so zlib judges neither the
  // header nor the checksum here.
  inflateInit2(&z, -15);
  // The spare byte exposes a stream that yields more than expected: it would fill the extra place
  // instead of stopping at the right total.
  Bytes out(expectedSize + 1);
  z.next_in = const_cast<uint8_t*>(stream.data() + 2);
  z.avail_in = static_cast<uInt>(stream.size() - 2);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  // All three must hold: the last block ended, the size is exact, and just the checksum is left.
  // For a 100-byte stream, inflate() must use 94 of the 98 bytes it was given.
  const bool whole = result == Z_STREAM_END && z.total_out == expectedSize && z.avail_in == 4;
  inflateEnd(&z);
  return whole;
}

bool walkPasses(const Bytes& stream, size_t expectedSize) {
  return detail::zlibStreamInflatesAsZlibDoes(stream.data(), stream.size(), expectedSize);
}

struct SoundCase {
  const char* name;
  Bytes data;
  Bytes stream;
};

std::vector<SoundCase> soundStreams() {
  // 70000 bytes exceed both the 65535 a stored block can hold and the 32 KiB window, so level 0
  // needs several blocks and matches have to respect the window.
  const Bytes pixels = samplePixels(70000, 3);
  const Bytes zeros(5000, 0);
  return {
      {"zlib, stored blocks", pixels, zlibCompressed(pixels, 0)},
      {"zlib, fastest", pixels, zlibCompressed(pixels, 1)},
      {"zlib, smallest", pixels, zlibCompressed(pixels, 9)},
      {"zlib, fixed codes only", pixels, zlibCompressed(pixels, 6, Z_FIXED)},
      {"zlib, runs only", pixels, zlibCompressed(pixels, 6, Z_RLE)},
      {"libdeflate, fastest", pixels, libdeflateCompressed(pixels, 1)},
      {"libdeflate, smallest", pixels, libdeflateCompressed(pixels, 12)},
      {"one long run", zeros, libdeflateCompressed(zeros, 12)},
      {"nothing", Bytes(), zlibCompressed(Bytes(), 6)},
  };
}

TEST(ZlibStreamCheckTest, PassesWhatEncodersMakeAtExactlyTheirSize) {
  for (const SoundCase& c : soundStreams()) {
    // Confirms the fixture with zlib first, so that a failure below points at the walk and not at
    // the encoder's output.
    ASSERT_TRUE(zlibInflatesTo(c.stream, c.data.size())) << c.name;
    EXPECT_TRUE(walkPasses(c.stream, c.data.size())) << c.name;
    EXPECT_FALSE(walkPasses(c.stream, c.data.size() + 1)) << c.name << ": one byte short";
    // For the empty stream, size() - 1 would wrap round to the largest size_t.
    if (!c.data.empty()) {
      EXPECT_FALSE(walkPasses(c.stream, c.data.size() - 1)) << c.name << ": one byte over";
    }
  }
}

TEST(ZlibStreamCheckTest, RefusesWhatZlibOrLibpngWouldNotTake) {
  const Bytes data = samplePixels(3000, 9);
  const Bytes sound = zlibCompressed(data, 6);
  auto changed = [&](auto&& change) {
    Bytes stream = sound;
    change(stream);
    return stream;
  };
  // Replaces only the two header bytes, raising the second until the pair is divisible by 31, so
  // the header check itself passes. 0x78 without a dictionary gives 0x7801. At most 30 steps are
  // needed, too few to alter the dictionary bit 0x20.
  auto withHeader = [&](uint8_t cmf, bool dictionary) {
    return changed([&](Bytes& s) {
      s[0] = cmf;
      s[1] = dictionary ? 0x20 : 0;
      while ((s[0] * 256 + s[1]) % 31 != 0) ++s[1];
    });
  };
  // Each stream differs from the sound one in one respect. Flipping the low bit of the second byte
  // moves the header sum by one and breaks its divisibility by 31; OR with 6 sets both block type
  // bits, giving the reserved type 3.
  const struct {
    const char* name;
    Bytes stream;
  } cases[] = {
      {"a smaller window than 32 KiB", withHeader(0x68, false)},
      {"a larger window than 32 KiB", withHeader(0x88, false)},
      {"not deflate", withHeader(0x77, false)},
      {"a preset dictionary", withHeader(0x78, true)},
      {"a header check that fails", changed([](Bytes& s) { s[1] ^= 1; })},
      {"a byte after the checksum", changed([](Bytes& s) { s.push_back(0); })},
      {"the checksum cut short", changed([](Bytes& s) { s.resize(s.size() - 1); })},
      {"the data cut in half", changed([](Bytes& s) { s.resize(s.size() / 2); })},
      {"a reserved block type", changed([](Bytes& s) { s[2] |= 6; })},
      {"no bytes at all", Bytes()},
  };
  // The size passed is the true one, so a refusal cannot come from a wrong size.
  for (const auto& c : cases) EXPECT_FALSE(walkPasses(c.stream, data.size())) << c.name;
  for (const restest::CraftedStream& c : restest::craftedStreams()) {
    ASSERT_FALSE(zlibInflatesTo(c.zlib, c.outputSize)) << c.name << ": zlib takes the fixture";
    EXPECT_FALSE(walkPasses(c.zlib, c.outputSize)) << c.name;
  }
}

// Damage anywhere in the compressed data: the walk and zlib must come to
// the same answer on every copy.
TEST(ZlibStreamCheckTest, AgreesWithZlibOnDamagedStreams) {
  std::vector<std::pair<Bytes, size_t>> sources;
  for (const SoundCase& c : soundStreams()) {
    // Leaves out the 70000-byte streams, which would make hundreds of copies slow, and the empty
    // one. Of the sound cases only the run of 5000 zeros remains.
    if (c.data.size() > 0 && c.data.size() < 10000) sources.emplace_back(c.stream, c.data.size());
  }
  const Bytes small = samplePixels(2500, 5);
  for (int level : {0, 1, 6, 9}) sources.emplace_back(zlibCompressed(small, level), small.size());
  sources.emplace_back(zlibCompressed(small, 6, Z_FIXED), small.size());
  sources.emplace_back(libdeflateCompressed(small, 12), small.size());
  for (const restest::CraftedStream& c : restest::craftedStreams()) sources.emplace_back(c.zlib, c.outputSize);

  std::mt19937 random(11);
  int passedByBoth = 0;
  for (const auto& [sound, size] : sources) {
    for (int copy = 0; copy < 400; ++copy) {
      Bytes stream = sound;
      // One to three flips per copy. Two may hit the same bit and cancel out, which does no harm,
      // as both sides judge the same bytes.
      const int flips = 1 + static_cast<int>(random() % 3);
      for (int f = 0; f < flips; ++f) {
        // The header and the checksum stay: the damage is to the deflate data.
        const size_t at = 2 + random() % (stream.size() - 6);
        // For a 100-byte stream, at lies between 2 and 95. The modulo needs sources longer than
        // six bytes.
        stream[at] = static_cast<uint8_t>(stream[at] ^ (1u << (random() % 8)));
      }
      const bool zlibTakes = zlibInflatesTo(stream, size);
      // Demands equality in both directions: the walk may neither pass what zlib refuses nor
      // refuse what it takes. The untouched header keeps the walk's stricter header rules out of
      // the comparison.
      ASSERT_EQ(walkPasses(stream, size), zlibTakes) << "copy " << copy << " of a " << sound.size() << "-byte stream";
      passedByBoth += zlibTakes ? 1 : 0;
    }
  }
  // Some damage leaves a stream zlib still takes (a literal changed): both answers were met.
  EXPECT_GT(passedByBoth, 0);
}

}  // namespace
}  // namespace ge
