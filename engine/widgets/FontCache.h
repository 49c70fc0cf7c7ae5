#pragma once
// Open TTF fonts by (full path, point size). SDL2_ttf reads glyphs lazily from
// the font's bytes, so each font keeps its bytes (read through FileUtils) until
// it is closed; labels hold a shared handle, so dropping the cache never pulls
// a font from under a label that still draws with it. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace ge {

class Font {
 public:
  // Opens the font from its bytes; check isOpen().
  Font(std::vector<uint8_t> bytes, int pointSize);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool isOpen() const { return _font != nullptr; }
  TTF_Font* get() const { return _font; }
  int getPointSize() const { return _pointSize; }
  // Distance between the baselines of two lines, in pixels.
  int getLineSkip() const;

 private:
  std::vector<uint8_t> _bytes;  // must outlive _font
  TTF_Font* _font = nullptr;
  int _pointSize = 0;
};

class FontCache {
 public:
  static FontCache* getInstance();
  static void resetForTests();

  // Null (logged "LABEL: ...") when the file cannot be read or is not a font.
  // Sizes are rounded to whole points (at least 1).
  std::shared_ptr<Font> getFont(const std::string& file, float size);
  size_t getFontCount() const { return _fonts.size(); }
  void removeAllFonts() { _fonts.clear(); }

 private:
  FontCache() = default;
  std::map<std::pair<std::string, int>, std::shared_ptr<Font>> _fonts;
};

}  // namespace ge
