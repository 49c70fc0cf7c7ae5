/*
 * Renders text into a texture and draws that texture as one tinted quad. Setters that affect the
 * glyphs call fontChanged, which picks a font through FontCache and then renders, or render
 * directly. render splits and wraps the text, sizes a canvas, blits the lines in white and sets
 * the content size. Work happens inside the setter, so the content size is current as soon as it
 * returns.
 */
#include "widgets/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "resources/FileUtils.h"
#include "resources/Texture2D.h"
#include "widgets/FontCache.h"
#include "widgets/Sprite.h"

namespace ge {
namespace {

std::string& fallbackFontFile() {
  static std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return file;
}

int textWidth(TTF_Font* font, const std::string& text) {
  int w = 0;
  int h = 0;
  // Text that cannot be measured counts as zero wide.
  if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Blank lines are kept: "a\n\nb" gives "a", "" and "b", and a trailing newline adds an empty last
// line.
std::vector<std::string> splitParagraphs(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Greedy word wrap; a single word wider than the line keeps a line of its own.
void wrapParagraph(TTF_Font* font, const std::string& paragraph, int maxWidth, std::vector<std::string>& out) {
  std::string line;
  size_t pos = 0;
  // The bound includes the end, so an empty paragraph still yields one line and a trailing space
  // ends in an empty word. Leading spaces vanish because the line is still empty; runs of spaces
  // between words on one line survive.
  while (pos <= paragraph.size()) {
    size_t space = paragraph.find(' ', pos);
    std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    std::string candidate = line.empty() ? word : line + " " + word;
    // If "aa bb" measures 55 and "aa bb cc" 90, a limit of 60 gives "aa bb" and "cc". The empty
    // check keeps a blank line from appearing before a first word that is too wide.
    if (!line.empty() && textWidth(font, candidate) > maxWidth) {
      out.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    if (space == std::string::npos) break;
    pos = space + 1;
  }
  out.push_back(line);
}

std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, float width) {
  std::vector<std::string> lines;
  for (const std::string& paragraph : splitParagraphs(text)) {
    // Without a positive width, only newlines break the text.
    if (width > 0) {
      wrapParagraph(font, paragraph, static_cast<int>(width), lines);
    } else {
      lines.push_back(paragraph);
    }
  }
  return lines;
}

// With room 100 and used 40 the results are 0, 30 and 60. Text larger than its room gives a
// negative offset when centred or at the end: used 140 centres at -20, and the blit clips both
// sides.
int alignOffset(int room, int used, int alignment) {
  // alignment: 0 start, 1 centre, 2 end
  return alignment == 0 ? 0 : alignment == 1 ? (room - used) / 2 : room - used;
}

// Glyphs are drawn white onto a white, transparent canvas, so blending keeps
// the colour white and only the alpha carries the text; the text colour
// tints it when drawn.
void blitLine(TTF_Font* font, const std::string& line, SDL_Surface* canvas, int x, int y) {
  // Nothing to draw, but render still counts the line in the height.
  if (line.empty()) return;
  SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255}));
  if (!glyphs) return;
  SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
  SDL_Rect where{x, y, glyphs->w, glyphs->h};
  SDL_BlitSurface(glyphs.get(), nullptr, canvas, &where);
}

}  // namespace

Label* Label::create() { return createRef<Label>(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
  Label* label = create();
  // The result is not checked: a label whose font fails to open is still returned, draws nothing
  // and can be given another font later.
  if (label != nullptr) label->initWithFont(text, fontFile, "", fontSize, dimensions, hAlignment, vAlignment);
  return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
  Label* label = create();
  if (label != nullptr) label->initWithFont(text, "", fontName, fontSize, dimensions, hAlignment, vAlignment);
  return label;
}

Label::~Label() = default;

bool Label::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

// Existing labels pick up the new file only the next time their font is chosen again.
void Label::setSystemFontFallbackFile(const std::string& file) { fallbackFontFile() = file; }

const std::string& Label::getSystemFontFallbackFile() { return fallbackFontFile(); }

void Label::setString(const std::string& text) {
  if (text == _text) return;
  _text = text;
  render();
}

void Label::setFontFile(const std::string& file) {
  if (file == _fontFile && _systemFontName.empty()) return;
  _fontFile = file;
  // A font file and a system font name exclude each other; setting one clears the other, so
  // fontChanged has one source to follow.
  _systemFontName.clear();
  fontChanged();
}

void Label::setFontSize(float size) {
  if (size == _fontSize) return;
  _fontSize = size;
  fontChanged();
}

void Label::setSystemFontName(const std::string& name) {
  if (name == _systemFontName && _fontFile.empty()) return;
  _systemFontName = name;
  _fontFile.clear();
  fontChanged();
}

void Label::setDimensions(const Size& dimensions) {
  if (dimensions == _dimensions) return;
  _dimensions = dimensions;
  render();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
  if (alignment == _hAlignment) return;
  _hAlignment = alignment;
  render();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
  if (alignment == _vAlignment) return;
  _vAlignment = alignment;
  render();
}

// No render is needed, as draw applies the colour.
void Label::setTextColor(const Color4B& color) { _textColor = color; }

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity, Color3B color) {
  if (!_texture) return;
  // Multiplies two channels as fractions of 255, rounded: 255 leaves the other value unchanged,
  // and 128 with 128 gives 64.
  auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
  Color4B tint(mul(_textColor.r, color.r), mul(_textColor.g, color.g), mul(_textColor.b, color.b),
               mul(_textColor.a, opacity));
  TexturedQuad quad;
  const Size size = getContentSize();
  quad.position[0] = {0, 0};
  quad.position[1] = {size.width, 0};
  quad.position[2] = {0, size.height};
  quad.position[3] = {size.width, size.height};
  // The image's first row is its top while the node's y grows upwards, so the bottom corners take
  // texture row 1.
  quad.texCoord[0] = {0, 1};
  quad.texCoord[1] = {1, 1};
  quad.texCoord[2] = {0, 0};
  quad.texCoord[3] = {1, 0};
  drawQuad(renderer, _texture.get(), quad, nodeToWorld, tint);
}

bool Label::initWithFont(const std::string& text, const std::string& fontFile, const std::string& systemFontName,
                         float fontSize, const Size& dimensions, TextHAlignment hAlignment,
                         TextVAlignment vAlignment) {
  // Fields are written directly, because going through the setters would render once for each
  // change.
  _text = text;
  _fontFile = fontFile;
  _systemFontName = systemFontName;
  _fontSize = fontSize;
  _dimensions = dimensions;
  _hAlignment = hAlignment;
  _vAlignment = vAlignment;
  fontChanged();
  return _font != nullptr;
}

void Label::fontChanged() {
  std::string file = _fontFile;
  if (file.empty()) {
    // The system font name is tried as a file first; the fallback file serves when none is found.
    file = FileUtils::getInstance()->isFileExist(_systemFontName) ? _systemFontName : fallbackFontFile();
  }
  _font = FontCache::getInstance()->getFont(file, _fontSize);
  render();
}

void Label::render() {
  // Dropped before the early returns, so a label that loses its text or font does not go on
  // drawing the old image.
  _texture.reset();
  TTF_Font* font = _font ? _font->get() : nullptr;
  if (font == nullptr || _text.empty()) {
    setContentSize(_dimensions);
    return;
  }
  const std::vector<std::string> lines = layoutLines(font, _text, _dimensions.width);
  const int lineSkip = _font->getLineSkip();
  int textW = 0;
  for (const std::string& line : lines) textW = std::max(textW, textWidth(font, line));
  const int textH = lineSkip * static_cast<int>(lines.size());
  // A fixed dimension wins over the measured one: three lines with a skip of 20 in dimensions of
  // 200 x 0 make a canvas of 200 x 60.
  const int canvasW = _dimensions.width > 0 ? static_cast<int>(_dimensions.width) : textW;
  const int canvasH = _dimensions.height > 0 ? static_cast<int>(_dimensions.height) : textH;
  // Text holding only a newline measures zero wide, so the surface is kept at least one pixel each
  // way; the content size still reports 0.
  SurfacePtr canvas = makeRGBA32Surface(std::max(canvasW, 1), std::max(canvasH, 1));
  if (!canvas) return;
  SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
  // Negative for bottom or centre alignment when the lines are taller than the canvas, so the
  // first ones are cut off.
  const int top = alignOffset(canvasH, textH, static_cast<int>(_vAlignment));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int x = alignOffset(canvasW, textWidth(font, lines[i]), static_cast<int>(_hAlignment));
    blitLine(font, lines[i], canvas.get(), x, top + static_cast<int>(i) * lineSkip);
  }
  ++_renderCount;
  // The canvas is moved away here, so the content size below comes from the saved integers.
  _texture = Texture2D::createWithImage(Image(std::move(canvas)), "label:" + _text);
  setContentSize(Size(static_cast<float>(canvasW), static_cast<float>(canvasH)));
}

}  // namespace ge
