/*
 * Opens TTF fonts from memory and shares them by resolved path and whole point size. getFont looks
 * for an open font first, then reads the file and builds a Font, which starts SDL2_ttf when
 * needed. Only fonts that opened are stored, so a failed file is tried again on the next call.
 */
#include "widgets/FontCache.h"

#include <SDL_ttf.h>

#include <cmath>

#include "core/Log.h"
#include "resources/FileUtils.h"

namespace ge {
namespace {

bool ensureTtf() {
  if (TTF_WasInit() > 0) return true;
  if (TTF_Init() != 0) {
    logAt(LogPriority::Error, "LABEL", "cannot start the font renderer: %s", TTF_GetError());
    return false;
  }
  return true;
}

}  // namespace

Font::Font(std::vector<uint8_t> bytes, int pointSize) : _bytes(std::move(bytes)), _pointSize(pointSize) {
  if (_bytes.empty() || !ensureTtf()) return;
  // The stream reads _bytes in place without a copy; the 1 passed below makes SDL2_ttf close the
  // stream, also when opening fails.
  SDL_RWops* stream = SDL_RWFromConstMem(_bytes.data(), static_cast<int>(_bytes.size()));
  if (stream != nullptr) _font = TTF_OpenFontRW(stream, 1, pointSize);
}

// The body runs before _bytes is destroyed, so the font is closed while its data still exists.
Font::~Font() {
  if (_font != nullptr) TTF_CloseFont(_font);
}

int Font::getLineSkip() const { return _font ? TTF_FontLineSkip(_font) : 0; }

FontCache* FontCache::getInstance() {
  static FontCache instance;
  return &instance;
}

void FontCache::resetForTests() { getInstance()->removeAllFonts(); }

std::shared_ptr<Font> FontCache::getFont(const std::string& file, float size) {
  // 12.4 becomes 12, 12.5 becomes 13, and 0.3 rounds to 0 and is raised to 1.
  const int points = std::max(1, static_cast<int>(std::lround(size)));
  const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file);
  auto key = std::make_pair(fullPath, points);
  if (auto found = _fonts.find(key); found != _fonts.end()) return found->second;
  Data data = FileUtils::getInstance()->getDataFromFile(file);
  if (data.isNull()) {
    logAt(LogPriority::Error, "LABEL", "cannot read font %s", file.c_str());
    return nullptr;
  }
  auto font = std::make_shared<Font>(std::vector<uint8_t>(data.getBytes(), data.getBytes() + data.getSize()), points);
  if (!font->isOpen()) {
    logAt(LogPriority::Error, "LABEL", "%s is not a font: %s", file.c_str(), TTF_GetError());
    return nullptr;
  }
  _fonts.emplace(key, font);
  return font;
}

}  // namespace ge
