/*
 * Walks a zlib stream block by block and only counts the bytes it would produce, writing none. The
 * entry point checks the two header bytes, then reads each block's type and hands the block to the
 * stored or the compressed walker, with either the fixed codes or codes read from the stream. One
 * bit reader and one running byte count pass through all the blocks, because matches may reach
 * back into earlier ones. The first broken rule returns false up the whole chain, and the end
 * check demands that both the input and the expected size come out exactly.
 */
#include "resources/ZlibStreamCheck.h"

#include <array>
#include <bit>
#include <cstring>

namespace ge::detail {
namespace {

constexpr unsigned kLongestCode = 15;
// Sets the fast table to 1024 slots. Raising it past 15 would overflow the four bits an entry has
// for the code's length.
constexpr unsigned kTableBits = 10;
constexpr unsigned kMaxSymbols = 288;

// Indexed by symbol - 257; the extra bits are added to the base. Symbol 266 is index 9: base 13
// with one extra bit, so length 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Symbol 29 reaches farthest: 24577 plus 13 extra bits of at most 8191 is 32768, the whole window.
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the lengths of its code-length code; those left off the
// end stay 0.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Puts the first byte in memory into the lowest bits, which is where the reader takes its next
// bits from.
uint64_t littleEndian(uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = swapped << 8 | ((word >> (8 * i)) & 0xFF);
    return swapped;
  }
  return word;
}

// Least significant bit first, as deflate packs them. Bits past the end
// read as zeros but are never counted as there.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : _start(data), _at(data), _end(data + size) {}

  // At least 56 bits held afterwards, unless the input ends first: enough
  // for a whole length, distance and their extra bits.
  void fill() {
    if (_end - _at >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, _at, sizeof word);
      word = littleEndian(word);
      _buffer |= word << _count;
      // Only bytes that fit whole are counted. With 13 bits held, 6 bytes are added, making 61,
      // which is also 13 | 56. The bits of the next byte already placed above the count do no
      // harm: the next fill ORs the same bits over them.
      _at += (63 - _count) / 8;
      _count |= 56;
      return;
    }
    // Near the end a whole word would read past the input, so the last bytes go in singly.
    while (_count <= 56 && _at != _end) {
      _buffer |= uint64_t{*_at++} << _count;
      _count += 8;
    }
  }
  unsigned available() const { return _count; }
  uint32_t peek(unsigned n) const { return static_cast<uint32_t>(_buffer & ((uint64_t{1} << n) - 1)); }
  // Unchecked: n must not exceed the bits held, or the count wraps.
  void drop(unsigned n) {
    _buffer >>= n;
    _count -= n;
  }
  bool take(unsigned n, uint32_t& value) {
    fill();
    return takeHeld(n, value);
  }
  // From the bits already held.
  bool takeHeld(unsigned n, uint32_t& value) {
    if (_count < n) return false;
    value = peek(n);
    drop(n);
    return true;
  }
  // Bytes are loaded whole, so the count modulo 8 is what remains of the byte being read: 53 held
  // after a 3-bit block header means 5 to drop.
  void alignToByte() { drop(_count % 8); }
  // Whole bytes, after alignToByte.
  bool skipBytes(size_t n) {
    // Bytes already in the buffer are skipped first; the input pointer moves only for the rest.
    while (n > 0 && _count >= 8) {
      drop(8);
      --n;
    }
    if (n == 0) return true;
    // Bits held past the count are the next bytes' own; they are not those after the skip.
    _buffer = 0;
    if (static_cast<size_t>(_end - _at) < n) return false;
    _at += n;
    return true;
  }
  // Whole bytes loaded but not yet taken are subtracted; a partly read byte counts as used.
  size_t bytesUsed() const { return static_cast<size_t>(_at - _start) - _count / 8; }

 private:
  const uint8_t* _start;
  const uint8_t* _at;
  const uint8_t* _end;
  uint64_t _buffer = 0;
  unsigned _count = 0;
};

enum class CodeKind { lengths, literals, distances };

// A canonical Huffman code as zlib's table builder takes it: never
// over-subscribed, and incomplete only as a single one-bit code of a
// literal or distance alphabet (its other bit pattern then decodes to
// nothing). A distance code may be empty: a match using it is an error.
class HuffmanCode {
 public:
  bool build(const uint8_t* lengths, unsigned n, CodeKind kind) {
    _counts.fill(0);
    _fast.fill(0);
    for (unsigned i = 0; i < n; ++i) ++_counts[lengths[i]];
    // Length 0 marks an unused symbol, which takes no code space.
    _counts[0] = 0;
    unsigned longest = 0;
    for (unsigned len = 1; len <= kLongestCode; ++len) {
      if (_counts[len] != 0) longest = len;
    }
    // An empty distance code leaves the counts and the fast table at zero, so decoding with it
    // returns -1.
    if (longest == 0) return kind == CodeKind::distances;
    int left = 1;
    for (unsigned len = 1; len <= kLongestCode; ++len) {
      // left is the number of codes still free at this length. The fixed literal code leaves 104
      // at 7 bits, 56 at 8 and 0 at 9, so it is complete; a negative value means more codes than
      // patterns.
      left = left * 2 - _counts[len];
      if (left < 0) return false;
    }
    if (left > 0 && (kind == CodeKind::lengths || longest != 1)) return false;
    std::array<uint16_t, kLongestCode + 2> offsets{};
    for (unsigned len = 1; len <= kLongestCode; ++len) offsets[len + 1] = offsets[len] + _counts[len];
    for (unsigned symbol = 0; symbol < n; ++symbol) {
      // Sorts the symbols by code length and, within a length, by value, the order in which
      // canonical codes are numbered.
      if (lengths[symbol] != 0) _symbols[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    fillFastTable();
    return true;
  }

  // The next symbol, or -1 when the bits are no code of this alphabet or
  // the input ends first.
  int decode(BitReader& bits) const {
    bits.fill();
    return decodeHeld(bits);
  }
  // Does not fill: the caller must have filled enough bits for the code first.
  int decodeHeld(BitReader& bits) const {
    const uint16_t entry = _fast[bits.peek(kTableBits)];
    if (entry != 0) {
      const unsigned len = entry & 15u;
      // The lookup may have matched on the zeros that stand in past the end of the input.
      if (len > bits.available()) return -1;
      bits.drop(len);
      return entry >> 4;
    }
    return decodeSlowly(bits);
  }

 private:
  // Codes of up to kTableBits bits are looked up by their bits as read.
  void fillFastTable() {
    unsigned code = 0;
    unsigned index = 0;
    for (unsigned len = 1; len <= kTableBits; ++len) {
      for (unsigned k = 0; k < _counts[len]; ++k, ++code, ++index) {
        unsigned reversed = 0;
        // Codes are packed from their top bit while the reader returns the first bit lowest, so
        // the table is indexed by the reversed code. The 3-bit code 110 goes to slot 3 and then
        // every eighth slot, whatever bits follow it.
        for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
        for (unsigned slot = reversed; slot < (1u << kTableBits); slot += 1u << len) {
          _fast[slot] = static_cast<uint16_t>(_symbols[index] << 4 | len);
        }
      }
      code <<= 1;
    }
  }

  // One bit at a time through the canonical code: the longer codes, and the
  // patterns no code has.
  int decodeSlowly(BitReader& bits) const {
    int code = 0;
    int first = 0;
    int index = 0;
    for (unsigned len = 1; len <= kLongestCode && len <= bits.available(); ++len) {
      code |= static_cast<int>(bits.peek(len) >> (len - 1));
      const int count = _counts[len];
      // True when code is among the count codes that start at first. With one 1-bit code and two
      // 2-bit codes, the bits 1, 1 miss at length 1, then give code 3, first 2, index 1: the third
      // symbol.
      if (code - count < first) {
        bits.drop(len);
        return _symbols[static_cast<size_t>(index + code - first)];
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

  std::array<uint16_t, kLongestCode + 1> _counts{};
  std::array<uint16_t, kMaxSymbols> _symbols{};
  std::array<uint16_t, 1u << kTableBits> _fast{};
};

struct BlockCodes {
  HuffmanCode literals;
  HuffmanCode distances;
};

const BlockCodes& fixedCodes() {
  static const BlockCodes codes = [] {
    BlockCodes built;
    uint8_t lengths[kMaxSymbols];
    // All 288 symbols get a length, though 286 and 287 are refused in the walk: without them the
    // code would be incomplete and numbered differently.
    for (unsigned i = 0; i < kMaxSymbols; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    built.literals.build(lengths, kMaxSymbols, CodeKind::literals);
    uint8_t distances[32];
    for (uint8_t& length : distances) length = 5;
    built.distances.build(distances, 32, CodeKind::distances);
    return built;
  }();
  return codes;
}

bool readDynamicCodes(BitReader& bits, BlockCodes& codes) {
  uint32_t literalCount = 0;
  uint32_t distanceCount = 0;
  uint32_t lengthCodeCount = 0;
  if (!bits.take(5, literalCount) || !bits.take(5, distanceCount) || !bits.take(4, lengthCodeCount)) return false;
  literalCount += 257;
  distanceCount += 1;
  lengthCodeCount += 4;
  // Five bits can announce up to 288 literal and 32 distance lengths; the limits also keep the
  // writes inside the lengths array.
  if (literalCount > 286 || distanceCount > 30) return false;
  uint8_t codeLengths[19] = {};
  for (uint32_t i = 0; i < lengthCodeCount; ++i) {
    uint32_t length = 0;
    if (!bits.take(3, length)) return false;
    codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(length);
  }
  HuffmanCode lengthCode;
  if (!lengthCode.build(codeLengths, 19, CodeKind::lengths)) return false;
  // Both alphabets share one array because a repeat may run from the literal lengths into the
  // distance lengths.
  uint8_t lengths[286 + 30] = {};
  const uint32_t total = literalCount + distanceCount;
  for (uint32_t have = 0; have < total;) {
    const int symbol = lengthCode.decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[have++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t repeated = 0;
    uint32_t copies = 0;
    if (symbol == 16) {
      // Repeats the previous length 3 to 6 times, so it cannot come first; 17 and 18 instead write
      // 3 to 10 and 11 to 138 zeros.
      if (have == 0 || !bits.take(2, copies)) return false;
      repeated = lengths[have - 1];
      copies += 3;
    } else if (symbol == 17) {
      if (!bits.take(3, copies)) return false;
      copies += 3;
    } else {
      if (!bits.take(7, copies)) return false;
      copies += 11;
    }
    if (have + copies > total) return false;
    while (copies-- > 0) lengths[have++] = repeated;
  }
  // Symbol 256 ends the block; without a code for it the block could never finish.
  if (lengths[256] == 0) return false;
  return codes.literals.build(lengths, literalCount, CodeKind::literals) &&
         codes.distances.build(lengths + literalCount, distanceCount, CodeKind::distances);
}

bool walkCompressedBlock(BitReader& bits, const BlockCodes& codes, uint64_t& produced, uint64_t expectedSize) {
  for (;;) {
    // One fill holds a whole match: 15 + 5 + 15 + 13 bits.
    bits.fill();
    const int symbol = codes.literals.decodeHeld(bits);
    if (symbol < 0) return false;
    if (symbol < 256) {
      ++produced;
    } else if (symbol == 256) {
      return true;
    } else {
      const auto lengthIndex = static_cast<unsigned>(symbol - 257);
      uint32_t extra = 0;
      if (lengthIndex >= 29 || !bits.takeHeld(kLengthExtra[lengthIndex], extra)) return false;
      const uint32_t length = kLengthBase[lengthIndex] + extra;
      const int distanceSymbol = codes.distances.decodeHeld(bits);
      if (distanceSymbol < 0 || distanceSymbol >= 30) return false;
      if (!bits.takeHeld(kDistanceExtra[distanceSymbol], extra)) return false;
      // A match may not start before the output does: with 4 bytes produced, distance 5 fails.
      if (kDistanceBase[distanceSymbol] + extra > produced) return false;
      produced += length;
      // Literals cost a bit each at least: only matches can run far past the picture.
      if (produced > expectedSize) return false;
    }
  }
}

bool walkStoredBlock(BitReader& bits, uint64_t& produced) {
  bits.alignToByte();
  uint32_t length = 0;
  uint32_t complement = 0;
  // The length is followed by its bitwise complement: 5 must come with 65530.
  if (!bits.take(16, length) || !bits.take(16, complement) || (length ^ 0xFFFFu) != complement) return false;
  produced += length;
  return bits.skipBytes(length);
}

bool headerIsPlain(const uint8_t* data) {
  const unsigned method = data[0] & 15u;
  const unsigned window = data[0] >> 4;
  const bool presetDictionary = (data[1] & 0x20u) != 0;
  // The two bytes read as one big-endian number must divide by 31: 0x78 0x9C is 30876, or 31 *
  // 996.
  return method == 8 && window == 7 && !presetDictionary && (data[0] * 256u + data[1]) % 31 == 0;
}

}  // namespace

bool zlibStreamInflatesAsZlibDoes(const uint8_t* data, size_t size, uint64_t expectedSize) {
  if (data == nullptr || size < 6 || !headerIsPlain(data)) return false;
  BitReader bits(data + 2, size - 2);
  uint64_t produced = 0;
  BlockCodes dynamic;
  for (uint32_t last = 0; last == 0;) {
    uint32_t type = 0;
    if (!bits.take(1, last) || !bits.take(2, type)) return false;
    bool sound = false;
    switch (type) {
      case 0:
        sound = walkStoredBlock(bits, produced);
        break;
      case 1:
        sound = walkCompressedBlock(bits, fixedCodes(), produced, expectedSize);
        break;
      case 2:
        sound = readDynamicCodes(bits, dynamic) && walkCompressedBlock(bits, dynamic, produced, expectedSize);
        break;
      default:
        return false;
    }
    if (!sound || produced > expectedSize) return false;
  }
  bits.alignToByte();
  // The four checksum bytes are skipped unread, and the 2 added is the header the reader never
  // saw. Bytes left over after the checksum make the sizes differ.
  return bits.skipBytes(4) && bits.bytesUsed() + 2 == size && produced == expectedSize;
}

}  // namespace ge::detail
