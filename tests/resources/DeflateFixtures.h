#pragma once
// Deflate streams written bit by bit, for the damage an encoder never makes:
// each is a stream zlib refuses although every checksum and length around it
// is right, so only the fault it is named for is wrong.

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ge::restest {

using Bytes = std::vector<uint8_t>;

// Deflate's packing: fields least significant bit first, Huffman codes most
// significant bit first.
class BitWriter {
 public:
  BitWriter& bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1u);
    return *this;
  }
  // A code given as its bits in order, "0110".
  BitWriter& code(const char* pattern) {
    for (const char* c = pattern; *c != 0; ++c) put(*c == '1' ? 1u : 0u);
    return *this;
  }
  BitWriter& repeat(const char* pattern, unsigned times) {
    while (times-- > 0) code(pattern);
    return *this;
  }
  Bytes bytes() const { return _bytes; }

 private:
  void put(uint32_t bit) {
    if (_used % 8 == 0) _bytes.push_back(0);
    _bytes.back() = static_cast<uint8_t>(_bytes.back() | bit << (_used % 8));
    ++_used;
  }
  Bytes _bytes;
  size_t _used = 0;
};

// The code-length code's lengths for a dynamic block header, in the order
// the header stores them; `lengths` maps symbols 0-18 to their lengths.
inline void writeCodeLengthCode(BitWriter& out, std::initializer_list<std::pair<int, int>> lengths) {
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int stored[19] = {};
  for (const auto& [symbol, length] : lengths) stored[symbol] = length;
  int count = 19;
  while (count > 4 && stored[kOrder[count - 1]] == 0) --count;
  out.bits(static_cast<uint32_t>(count - 4), 4);
  for (int i = 0; i < count; ++i) out.bits(static_cast<uint32_t>(stored[kOrder[i]]), 3);
}

// A zlib stream around a raw deflate body: a 32 KiB window unless `window`
// says otherwise, and the checksum of `output`, what the body inflates to.
inline Bytes zlibWrap(const Bytes& body, const Bytes& output, unsigned window = 7) {
  const auto cmf = static_cast<uint8_t>(window << 4 | 8);
  uint8_t flg = 0;
  while ((cmf * 256 + flg) % 31 != 0) ++flg;
  Bytes stream(2 + body.size());
  stream[0] = cmf;
  stream[1] = flg;
  std::copy(body.begin(), body.end(), stream.begin() + 2);
  const uint32_t adler = libdeflate_adler32(1, output.data(), output.size());
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<uint8_t>(adler >> shift));
  return stream;
}

struct CraftedStream {
  const char* name;
  Bytes zlib;
  size_t outputSize;  // what an inflater that does not check the fault makes of it
};

// Five zero bytes (a 1x1 picture's row: its filter byte, a transparent
// pixel), written each time with one fault zlib refuses.
inline std::vector<CraftedStream> craftedStreams() {
  const Bytes five(5, 0);
  std::vector<CraftedStream> streams;

  // Literals 0 and end-of-block, one bit each; no distance code. The last
  // run of zeros covers the one distance length and two more past it.
  BitWriter repeatPastEnd;
  repeatPastEnd.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5);
  writeCodeLengthCode(repeatPastEnd, {{1, 1}, {17, 2}, {18, 2}});
  repeatPastEnd.code("0").code("11").bits(138 - 11, 7).code("11").bits(117 - 11, 7).code("0");
  repeatPastEnd.code("10").bits(0, 3);
  repeatPastEnd.repeat("0", 5).code("1");
  streams.push_back({"a code-length repeat past the end of the lengths", zlibWrap(repeatPastEnd.bytes(), five), 5});

  // Literal 0, end-of-block and the lengths 3 and 4, two bits each; no
  // distance code, or one code of one bit.
  auto withDistanceCode = [&](bool oneCode, const char* distanceBits) {
    BitWriter out;
    out.bits(1, 1).bits(2, 2).bits(2, 5).bits(0, 5);
    writeCodeLengthCode(out, {{0, 2}, {1, 2}, {2, 2}, {18, 2}});
    out.code("10").code("11").bits(138 - 11, 7).code("11").bits(117 - 11, 7).repeat("10", 3);
    out.code(oneCode ? "01" : "00");
    // Literal 0, then a match of 4 at whatever the distance bits decode to, then the end.
    out.code("00").code("11").code(distanceBits).code("01");
    return out.bytes();
  };
  streams.push_back({"a match through an empty distance code", zlibWrap(withDistanceCode(false, "0"), five), 5});
  streams.push_back({"a match through the bit pattern a one-code distance code leaves unused",
                     zlibWrap(withDistanceCode(true, "1"), five), 5});

  // A fixed block: literal 0, then the reserved length symbol 286 at
  // distance 1, then the end. Where it is not checked it decodes as its
  // neighbour, a length of 258.
  BitWriter reservedLength;
  reservedLength.bits(1, 1).bits(1, 2).code("00110000").code("11000110").code("00000");
  reservedLength.code("0000000");
  streams.push_back({"the reserved length symbol 286", zlibWrap(reservedLength.bytes(), Bytes(259, 0)), 259});

  // More literal/length symbols than the alphabet has: 287 of them in the header.
  BitWriter tooManyLengths;
  tooManyLengths.bits(1, 1).bits(2, 2).bits(30, 5).bits(0, 5);
  writeCodeLengthCode(tooManyLengths, {{0, 1}, {1, 2}, {18, 2}});
  tooManyLengths.code("10").code("11").bits(138 - 11, 7).code("11").bits(117 - 11, 7).code("10");
  tooManyLengths.repeat("0", 30).code("0");
  tooManyLengths.repeat("0", 5).code("1");
  streams.push_back({"287 literal/length codes", zlibWrap(tooManyLengths.bytes(), five), 5});

  return streams;
}

}  // namespace ge::restest
