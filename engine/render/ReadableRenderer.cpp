/*
 * Saves the frame as PNG through the virtual readFrame, treating an empty picture and a failed
 * write alike.
 */
#include "render/ReadableRenderer.h"

#include "core/Log.h"

namespace ge {

bool ReadableRenderer::saveScreenshot(const std::string& path) {
  Image frame = readFrame();
  if (frame.isNull() || !frame.saveToPNG(path)) {
    logAt(LogPriority::Error, "RENDER", "cannot write the screenshot %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace ge
