#pragma once
// A renderer whose frame can be read back: the off-screen surface, and the
// window, which must first draw what it has only recorded. Reading is
// virtual so that code holding either as this type reads the frame drawn.

#include <string>

#include "core/Renderer.h"
#include "resources/Image.h"

namespace ge {

class ReadableRenderer : public Renderer {
 public:
  // The frame drawn so far, as an RGBA32 picture of the output's pixels;
  // empty when it cannot be read (logged "RENDER: ...").
  virtual Image readFrame() = 0;
  // Writes the frame drawn so far as PNG; false (logged "RENDER: ...") on failure.
  virtual bool saveScreenshot(const std::string& path);
};

}  // namespace ge
