/*
 * Converts text between UTF-8 and UTF-16 in a single forward pass each way. Decoding UTF-8 takes a
 * lead byte, asks classify what may follow it, gathers the payload bits and hands the code point
 * to appendUtf16. The other direction joins surrogate pairs and writes through appendUtf8. Neither
 * direction fails or stops early: bad input turns into replacements and reading goes on, and empty
 * input gives an empty string.
 */
#include "jni/Utf16.h"

#include <cstdint>

namespace ge::utf {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// What a lead byte promises: how many continuation bytes follow, and the range
// the first of them must fall in (that range is what rules out overlong forms,
// surrogates and values above U+10FFFF).
struct Lead {
  int continuations = -1;  // -1: not a lead byte
  uint8_t low = 0x80, high = 0xBF;
  char32_t bits = 0;
};

// The test for 0xED must stay ahead of the 0xE1 to 0xEF range, which contains it. Otherwise ED A0
// 80, an encoded surrogate, would pass as a character. The bytes 0x80 to 0xC1 and 0xF5 to 0xFF
// reach the last line and are no lead at all.
Lead classify(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, char32_t(b & 0x1F)};
  if (b == 0xE0) return {2, 0xA0, 0xBF, char32_t(b & 0x0F)};
  if (b == 0xED) return {2, 0x80, 0x9F, char32_t(b & 0x0F)};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, char32_t(b & 0x0F)};
  if (b == 0xF0) return {3, 0x90, 0xBF, char32_t(b & 0x07)};
  if (b == 0xF4) return {3, 0x80, 0x8F, char32_t(b & 0x07)};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, char32_t(b & 0x07)};
  return {};
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // For U+1F600 this leaves 0xF600: the upper ten bits are 0x3D and give 0xD83D, the lower ten
    // are 0x200 and give 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // One unit per byte is enough: sequences of one to three bytes yield one unit, and four bytes
  // yield two.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    const Lead lead = classify(b);
    ++i;
    if (lead.continuations < 0) {
      out.push_back(kReplacement);
      continue;
    }
    char32_t cp = lead.bits;
    int taken = 0;
    for (; taken < lead.continuations && i < utf8.size(); ++taken, ++i) {
      const auto c = static_cast<uint8_t>(utf8[i]);
      const uint8_t low = taken == 0 ? lead.low : 0x80;
      const uint8_t high = taken == 0 ? lead.high : 0xBF;
      // Leaves i on the offending byte: E2 82 41 gives one U+FFFD, then "A".
      if (c < low || c > high) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    // A truncated sequence is one replacement; the byte that broke it is read afresh.
    if (taken == lead.continuations) {
      appendUtf16(out, cp);
    } else {
      out.push_back(kReplacement);
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a starting size, since one unit can need three bytes.
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t c = utf16[i];
    if (isHighSurrogate(c) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
      const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
      appendUtf8(out, cp);
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace ge::utf
