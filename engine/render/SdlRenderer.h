#pragma once
// Drawing through an SDL renderer (the window's, or the software one of an
// off-screen surface): design points to output pixels through
// the GLView's scale (y flipped: design y grows upwards, pixel y downwards),
// triangles through SDL_RenderGeometry, nested clips as SDL clip rectangles
// inside the design area fitted into the output (bars beside it stay clear),
// and an SDL_Texture of a Texture2D only when SDL itself draws it, made on
// first use and dropped when the Texture2D is destroyed. With SDL's software
// renderer, positions are put on whole pixels, so pictures that share an
// edge close up without a gap, and each call takes its route from one table
// (render/detail/DrawRoute): what the engine draws itself goes straight into
// the output's pixels.
//
// Consecutive triangles with the same texture are sent to SDL in one batch,
// and consecutive plain copies of one picture drawn as one; a change of
// texture or clip, or the end of the frame, sends the batch.

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/GLView.h"
#include "core/Ref.h"
#include "render/ReadableRenderer.h"
#include "render/detail/DrawCall.h"
#include "render/detail/PixelBlend.h"
#include "resources/Image.h"

namespace ge {

class Texture2D;

class SdlRenderer : public ReadableRenderer {
 public:
  // What the software renderer draws into, and the format every picture is
  // held in: SDL's own blitters are fastest between surfaces of this format.
  static constexpr Uint32 kSoftwareFormat = SDL_PIXELFORMAT_ARGB8888;
  // The surface SDL's software renderer draws into, when the owner can hand
  // it out (null otherwise): see-through fills and turned copies are then
  // drawn into it directly (SDL's own drawing flushed first), with SDL's
  // sums, faster.
  using OutputSurface = std::function<SDL_Surface*()>;

  // `renderer` (may be null: nothing is drawn) is owned from here on and
  // destroyed with this object, before whatever it draws into.
  SdlRenderer(SDL_Renderer* renderer, GLView& view, OutputSurface outputSurface = {});
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void beginFrame(Color4B clearColor) override;
  void drawTriangles(const Texture2D* texture, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount) override;
  void pushClip(const Rect& worldRect) override;
  void popClip() override;
  void endFrame() override;

  Image readFrame() override;
  // A band of rows at a time, never a second whole frame.
  bool saveScreenshot(const std::string& path) override;
  // Has SDL draw everything sent so far into the output.
  void drawQueued();
  // Reads the output's size again (a window's changes with the window).
  void updateOutputSize();

  // Output size in pixels.
  int getPixelsWide() const { return _width; }
  int getPixelsHigh() const { return _height; }
  // Design point -> output pixel (origin top-left).
  SDL_FPoint toPixels(Vec2 point) const;
  SDL_Renderer* getSdlRenderer() const { return _renderer; }
  bool isValid() const { return _renderer != nullptr; }
  // SDL's own textures held now (tools and tests).
  size_t getTextureCount() const { return _textures.size(); }
  // Runs of triangles sent to SDL, or of plain copies the engine drew, since
  // the last beginFrame: one per change of texture or clip, and one per
  // rectangle or fill drawn on its own.
  int getBatchCount() const { return _batches; }
  // Whether the software renderer takes its shortcuts (the default): turned
  // rectangles, upright ones and upright fills drawn by the engine into the
  // output's pixels where the owner hands them out (turned ones as SDL's
  // rotated copies where it does not). Off,
  // everything goes as triangles, as it does to an accelerated renderer;
  // tests draw both ways to compare, all routes at once or one of them.
  void setFastPaths(bool on) { _routes.enableAll(on); }
  void setRouteEnabled(detail::Route route, bool on) { _routes.enable(route, on); }
  // Turned rectangles sent as rotated copies since the last beginFrame.
  int getTurnedCopyCount() const { return _turnedCopyCount; }
  // Upright rectangles the engine scaled, tinted or faded itself since the last beginFrame.
  int getUprightCopyCount() const { return _uprightCopyCount; }
  // Plain upright rectangles the engine copied itself since the last beginFrame.
  int getPlainCopyCount() const { return _plainCopyCount; }
  // Mirrored rectangles, and those cut by the clip or the output's edges,
  // the engine drew itself since the last beginFrame.
  int getStretchedCopyCount() const { return _stretchedCopyCount; }
  // Triangles the engine filled itself since the last beginFrame.
  int getFilledTriangleCount() const { return _filledTriangleCount; }

 private:
  void flush();
  void clearUnlessCovered(bool covered);
  bool coversOutput() const;
  static bool allTransparent(const Vertex* vertices, int vertexCount);
  bool outsideView(const std::vector<SDL_Vertex>& vertices) const;
  void batchTriangles(const Texture2D* texture, const int* indices, int indexCount);
  void drawTurnedHere(const Texture2D* texture);
  void sendTurnedCopy(const Texture2D* texture);
  void drawUprightHere(const Texture2D* texture);
  void drawFillHere();
  void drawStretchedHere(const Texture2D* texture);
  void fillTrianglesHere(const Texture2D* texture);
  void batchPlainCopies(const Texture2D* texture);
  void drawPlainCopies();
  bool ownPixelsAtHand() const;
  detail::PixelTarget ownPixels();
  SDL_Rect drawableArea() const;
  SDL_Texture* textureFor(const Texture2D* texture);
  bool drawsOpaque(const Texture2D* texture, const std::vector<SDL_Vertex>& vertices) const;
  void dropTexture(const Texture2D* texture);
  void applyClip();
  std::optional<SDL_Rect> fittedDesign() const;
  // The innermost clip, the fitted design area when there is no other, or null.
  const SDL_Rect* currentClip() const;

  SDL_Renderer* _renderer = nullptr;
  OutputSurface _outputSurface;
  bool _software = true;
  detail::Routes _routes;
  int _width = 0;
  int _height = 0;
  RefPtr<GLView> _view;
  std::unordered_map<const Texture2D*, SDL_Texture*> _textures;
  bool _opaqueFrame = false;  // cleared with alpha 255
  bool _clearPending = false;  // begun, and no call has drawn yet
  int _deletionListener = -1;
  std::vector<SDL_Rect> _clips;  // pixels, each already intersected with the one below
  std::optional<SDL_Rect> _fit;  // the design area, where the output has bars beside it
  const Texture2D* _batchTexture = nullptr;
  std::vector<SDL_Vertex> _batchVertices;
  std::vector<int> _batchIndices;
  struct PlainCopy {
    detail::RectCopy copy;
    bool opaque;
  };
  std::vector<PlainCopy> _batchCopies;  // a batch is triangles or these, never both
  std::vector<SDL_Vertex> _exact;  // the call being drawn, in unrounded output pixels
  detail::DrawCall _call;          // what it is, and its route's rectangles
  int _batches = 0;
  int _turnedCopyCount = 0;
  int _uprightCopyCount = 0;
  int _plainCopyCount = 0;
  int _stretchedCopyCount = 0;
  int _filledTriangleCount = 0;
};

}  // namespace ge
