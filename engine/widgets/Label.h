#pragma once
// A line or block of text rendered from a TTF font into a texture.
//
// The text is rendered once per change of text, font, size, dimensions or
// alignment, right when it changes, so the content size is always current;
// the text colour only tints the rendered glyphs and needs no new rendering.
// With dimensions of zero the label is as large as its text; a width wraps
// lines at word boundaries; a height fixes the box and the vertical alignment
// places the text in it (text beyond the box is cut off). Anchor (0.5, 0.5).
//
// A system-font label names its font by a family name: a name that resolves
// to a file through FileUtils is used as that file, any other falls back to
// the system fallback font file.

#include <memory>
#include <string>

#include "core/Math.h"
#include "core/Node.h"
#include "core/Ref.h"

namespace ge {

class Font;
class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
 public:
  static Label* create();
  // A missing font logs "LABEL: ..." and gives a label that draws nothing.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO,
                              TextHAlignment hAlignment = TextHAlignment::LEFT,
                              TextVAlignment vAlignment = TextVAlignment::TOP);
  static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                     float fontSize, const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlignment = TextHAlignment::LEFT,
                                     TextVAlignment vAlignment = TextVAlignment::TOP);
  ~Label() override;

  bool init() override;

  // The font file system-font labels fall back to (desktop: DejaVu Sans).
  static void setSystemFontFallbackFile(const std::string& file);
  static const std::string& getSystemFontFallbackFile();

  // --- text and font ----------------------------------------------------------
  void setString(const std::string& text);
  const std::string& getString() const { return _text; }
  void setFontFile(const std::string& file);
  const std::string& getFontFile() const { return _fontFile; }
  void setFontSize(float size);
  float getFontSize() const { return _fontSize; }
  // A system font by name; the label then renders with that font.
  void setSystemFontName(const std::string& name);
  const std::string& getSystemFontName() const { return _systemFontName; }
  void setSystemFontSize(float size) { setFontSize(size); }
  float getSystemFontSize() const { return _fontSize; }

  // --- layout and look ----------------------------------------------------------
  void setDimensions(const Size& dimensions);
  const Size& getDimensions() const { return _dimensions; }
  void setWidth(float width) { setDimensions(Size(width, _dimensions.height)); }
  void setHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
  void setVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getVerticalAlignment() const { return _vAlignment; }
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return _textColor; }

  // The rendered text (null while there is nothing to show).
  Texture2D* getTexture() const { return _texture.get(); }
  // How many times the text has been rendered (tools and tests).
  unsigned getRenderCount() const { return _renderCount; }

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t opacity,
            Color3B color) override;

 private:
  bool initWithFont(const std::string& text, const std::string& fontFile,
                    const std::string& systemFontName, float fontSize, const Size& dimensions,
                    TextHAlignment hAlignment, TextVAlignment vAlignment);
  void fontChanged();
  void render();

  std::string _text;
  std::string _fontFile;
  std::string _systemFontName;
  float _fontSize = 12;
  Size _dimensions;
  TextHAlignment _hAlignment = TextHAlignment::LEFT;
  TextVAlignment _vAlignment = TextVAlignment::TOP;
  Color4B _textColor{255, 255, 255, 255};
  std::shared_ptr<Font> _font;
  RefPtr<Texture2D> _texture;
  unsigned _renderCount = 0;
};

}  // namespace ge
