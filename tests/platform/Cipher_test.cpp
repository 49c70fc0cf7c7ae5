// The archive cipher against answers computed by an independent reference
// (data/gen_rc4_vectors.py), and the archive key's limits.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ArchiveFixture.h"
#include "platform/BigFile.h"
#include "platform/detail/ArchiveKey.h"

namespace {

// The texts carry explicit lengths because either may contain a zero byte. The key goes to the
// cipher as a C string, and keyLength exists to check it.
struct Vector {
  const char* label;
  const char* key;
  size_t keyLength;
  const char* plain;
  const char* cipher;
  size_t length;
};

const Vector kVectors[] = {
#include "data/rc4_vectors.inc"
};

std::vector<unsigned char> bytes(const char* p, size_t n) {
  return std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(p),
                                    reinterpret_cast<const unsigned char*>(p) + n);
}

TEST(ArchiveCipher, MatchesIndependentlyComputedAnswersBothWays) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.label);
    // A key with an inner zero would be cut short by the call, and the vector would then exercise
    // a different key.
    ASSERT_EQ(std::strlen(v.key), v.keyLength);
    std::vector<unsigned char> data = bytes(v.plain, v.length);
    BigFile::rc4_crypt(v.key, data.data(), data.size());
    EXPECT_EQ(data, bytes(v.cipher, v.length));
    // RC4 combines the data with a key stream by XOR, so a second run with the same key restores
    // the plain text, provided each call starts the stream afresh.
    BigFile::rc4_crypt(v.key, data.data(), data.size());
    EXPECT_EQ(data, bytes(v.plain, v.length));
  }
}

// Every length and alignment takes the same stream: word steps and the byte
// tail must agree with the reference at each position.
TEST(ArchiveCipher, AnyPrefixAtAnyAlignmentIsAPrefixOfTheStream) {
  // The last table entry has to be the long one, at least 700 bytes to cover the longest prefix
  // below. A vector appended after it must meet that too.
  const Vector& ref = kVectors[std::size(kVectors) - 1];
  ASSERT_GE(ref.length, 700u);
  const std::vector<unsigned char> expected = bytes(ref.cipher, ref.length);
  // Eight spare bytes leave room for the largest offset: 7 + 700 still fits when the reference is
  // exactly 700 long.
  std::vector<unsigned char> buffer(ref.length + 8);
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t length : {0ul, 1ul, 7ul, 8ul, 9ul, 127ul, 128ul, 129ul, 255ul, 256ul, 257ul, 383ul, 384ul, 385ul, 700ul}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " length " << length);
      // The previous round left cipher text here, so the plain text is copied in again.
      std::memcpy(buffer.data() + offset, ref.plain, length);
      BigFile::rc4_crypt(ref.key, buffer.data() + offset, length);
      EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + length, buffer.begin() + offset));
    }
  }
}

TEST(ArchiveCipher, LengthZeroLeavesTheBufferAlone) {
  unsigned char data[4] = {1, 2, 3, 4};
  BigFile::rc4_crypt("key", data, 0);
  EXPECT_EQ(std::vector<unsigned char>(data, data + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST(ArchiveCipher, EmptyKeyIsRefusedAndChangesNothing) {
  archive_test::LogTap log;
  unsigned char data[3] = {7, 8, 9};
  BigFile::rc4_crypt("", data, sizeof data);
  BigFile::rc4_crypt(nullptr, data, sizeof data);
  EXPECT_EQ(std::vector<unsigned char>(data, data + 3), (std::vector<unsigned char>{7, 8, 9}));
  EXPECT_TRUE(log.contains("ARCHIVE: refusing to run the cipher with an empty key"));
}

TEST(ArchiveKey, JoinsPackageAndFileNameUpTo255Characters) {
  struct Case {
    size_t packLength, nameLength;
    bool fits;
  };
  // The limit applies to the sum: 200 + 55 = 255 fits and 200 + 56 = 256 does not. Either part may
  // be empty, but not both.
  const Case cases[] = {{1, 0, true}, {0, 1, true}, {200, 55, true}, {200, 56, false}, {0, 255, true},
                        {0, 256, false}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.packLength << " + " << c.nameLength);
    archive_test::LogTap log;
    const std::string pack(c.packLength, 'p'), name(c.nameLength, 'n');
    auto key = bigfile_detail::makeArchiveKey(pack, name);
    ASSERT_EQ(key.has_value(), c.fits);
    if (key) {
      EXPECT_EQ(std::string(key->c_str()), pack + name);
    } else {
      EXPECT_TRUE(log.contains("ARCHIVE: key for"));
    }
  }
}

TEST(ArchiveKey, NameWithAnInnerNulIsRefused) {
  // The explicit length 3 keeps the zero and the y in the string; without it the name would be
  // just x.
  archive_test::LogTap log;
  EXPECT_FALSE(bigfile_detail::makeArchiveKey("com.a", std::string("x\0y", 3)).has_value());
}

}  // namespace
