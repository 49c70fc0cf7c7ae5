/*
 * Converts between base64 text and raw bytes for the plist reader and writer. Decoding looks each
 * character up in a table built at compile time and gathers four sextets into three bytes;
 * encoding does the reverse and pads the last group.
 */
#include "resources/PlistBase64.h"

#include <array>
#include <cstdint>

namespace ge::plist::detail {

namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kSkip = -2;
constexpr int kBad = -1;

// Everything starts as bad, then the alphabet gets its values, from 'A' as 0 to '/' as 63, and
// whitespace its skip mark.
constexpr std::array<int, 256> makeTable() {
  std::array<int, 256> t{};
  for (int& v : t) v = kBad;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  for (unsigned char c : {' ', '\t', '\r', '\n'}) t[c] = kSkip;
  return t;
}

constexpr std::array<int, 256> kTable = makeTable();

}  // namespace

// On false, out may already hold the bytes of earlier groups, so callers must discard it.
bool decodeBase64(std::string_view text, std::string& out) {
  out.clear();
  uint32_t bits = 0;
  int count = 0;  // sextets collected in the current quantum
  int padding = 0;
  for (unsigned char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    int v = kTable[c];
    if (v == kSkip) continue;
    if (v == kBad || padding > 0) return false;  // nothing may follow the padding
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // A lone sextet has 6 bits, too few for a byte.
  if (count == 1 || padding > 2) return false;
  // Padding may be left out, but if present it must complete the group: "SGk" and "SGk=" pass,
  // "SGk==" fails as 3 + 2 is not 4.
  if (padding > 0 && count + padding != 4) return false;
  if (count == 2) out.push_back(static_cast<char>(bits >> 4));
  // Three sextets carry 18 bits, of which the last 2 are dropped: "SGk" gives 74148, whose shifts
  // by 10 and 2 yield 72 and 105, "Hi".
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return true;
}

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t bits = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                    static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(bits >> shift) & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  // The missing bytes count as zero bits: a single "H" becomes "SA==".
  uint32_t bits = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
  if (rest == 2) bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
  out.push_back(kAlphabet[(bits >> 18) & 63]);
  out.push_back(kAlphabet[(bits >> 12) & 63]);
  out.push_back(rest == 2 ? kAlphabet[(bits >> 6) & 63] : '=');
  out.push_back('=');
  return out;
}

}  // namespace ge::plist::detail
