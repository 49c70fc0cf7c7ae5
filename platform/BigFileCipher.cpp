// The archive cipher. An RC4 variant: the stream index starts at 0 and j carries
// on from the key schedule, so stock RC4 code cannot be used. The stream is a
// serial chain through j; what is left to gain is in the plumbing: a word-sized
// state (no partial-register merges), long unrolled rounds that address the
// state at constant offsets, and one 64-bit XOR per eight data bytes.

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/Log.h"
#include "platform/BigFile.h"
#include "platform/detail/ArchiveKey.h"

namespace {

struct CipherState {
  alignas(64) uint32_t s[256];
  uint8_t j = 0;
};

void scheduleKey(CipherState& st, const unsigned char* key, size_t keyLength) {
  for (uint32_t x = 0; x < 256; ++x) st.s[x] = x;
  uint32_t j = 0;
  for (uint32_t x = 0; x < 256; ++x) {
    j = (j + st.s[x] + key[x % keyLength]) & 0xff;
    std::swap(st.s[x], st.s[j]);
  }
  st.j = static_cast<uint8_t>(j);
}

inline int byteShift(int k) { return std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k; }

// One key-stream byte for stream index i. Byte-typed indices wrap by
// themselves, which measured faster than masking wider ones.
inline uint64_t nextByte(uint32_t* s, uint8_t i, uint8_t& j) {
  const uint32_t si = s[i];
  j = static_cast<uint8_t>(j + si);
  const uint32_t sj = s[j];
  s[i] = sj;
  s[j] = si;
  return s[static_cast<uint8_t>(si + sj)];
}

// Eight stream bytes as one word, in memory order; `at` is &s[i]. Taking i as a
// pointer with constant offsets spares the index arithmetic of every step.
inline uint64_t nextWord(uint32_t* s, uint32_t* at, uint8_t& j) {
  uint64_t stream = 0;
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const uint32_t si = at[k];
    j = static_cast<uint8_t>(j + si);
    const uint32_t sj = s[j];
    at[k] = sj;
    s[j] = si;
    stream |= uint64_t{s[static_cast<uint8_t>(si + sj)]} << byteShift(k);
  }
  return stream;
}

inline void xorWord(unsigned char* data, uint64_t stream) {
  uint64_t word;
  std::memcpy(&word, data, sizeof word);
  word ^= stream;
  std::memcpy(data, &word, sizeof word);
}

// Rounds of 128 bytes (half the state's period, so i wraps only between
// rounds), then the tail byte by byte.
constexpr size_t kRoundBytes = 128;

void runStream(CipherState& st, unsigned char* data, size_t length) {
  uint32_t* s = st.s;
  uint32_t* round = s;
  uint8_t j = st.j;
  size_t n = 0;
  for (; n + kRoundBytes <= length; n += kRoundBytes) {
#pragma GCC unroll 16
    for (size_t w = 0; w < kRoundBytes / 8; ++w) xorWord(data + n + 8 * w, nextWord(s, round + 8 * w, j));
    round = round + kRoundBytes == s + 256 ? s : round + kRoundBytes;
  }
  for (auto i = static_cast<uint8_t>(round - s); n < length; ++n, ++i) {
    data[n] ^= static_cast<unsigned char>(nextByte(s, i, j));
  }
}

}  // namespace

void BigFile::rc4_crypt(const char* key, unsigned char* data, unsigned long length) {
  const size_t keyLength = key == nullptr ? 0 : std::strlen(key);
  if (keyLength == 0) {
    // The key schedule takes key[x mod L]; an empty key has no bytes to take.
    ge::logAt(ge::LogPriority::Error, "ARCHIVE", "refusing to run the cipher with an empty key");
    return;
  }
  if (length == 0) return;
  CipherState st;
  scheduleKey(st, reinterpret_cast<const unsigned char*>(key), keyLength);
  runStream(st, data, length);
}

namespace bigfile_detail {

std::optional<ArchiveKey> makeArchiveKey(std::string_view packName, std::string_view fileName) {
  // Built where the caller holds it, neither cleared nor copied: every path
  // returns this one object, made holding a key (a second returned object,
  // even an empty one, made the compiler build the key aside and copy its
  // 256 bytes over; an empty optional to start from has them cleared).
  std::optional<ArchiveKey> key(std::in_place);
  const size_t length = packName.size() + fileName.size();
  if (length == 0 || length >= kKeyBufferSize) {
    ge::logAt(ge::LogPriority::Error, "ARCHIVE", "key for %.*s is %zu characters, not 1 to %zu",
              static_cast<int>(fileName.size()), fileName.data(), length, kKeyBufferSize - 1);
    key.reset();
    return key;
  }
  if (packName.find('\0') != std::string_view::npos || fileName.find('\0') != std::string_view::npos) {
    // The key is a NUL-terminated text: an inner NUL would shorten it unseen.
    ge::logAt(ge::LogPriority::Warn, "ARCHIVE", "key for a name with a NUL byte refused");
    key.reset();
    return key;
  }
  std::memcpy(key->text.data(), packName.data(), packName.size());
  std::memcpy(key->text.data() + packName.size(), fileName.data(), fileName.size());
  key->text[length] = '\0';
  return key;
}

}  // namespace bigfile_detail
