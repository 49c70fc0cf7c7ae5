#pragma once
// Writes an RGBA32 picture to a PNG file a band of rows at a time, so that a
// picture read from somewhere else (a frame in another pixel format) need
// not be held whole in RGBA32 to be written. The file is what SDL_image
// writes for the whole picture, byte for byte: 8-bit RGBA, no interlacing,
// libpng's default compression and filters.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_RWops;

namespace ge {

class PngWriter {
 public:
  // Creates (truncates) `path` for a picture of `width` x `height`.
  PngWriter(const std::string& path, int width, int height);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The next `count` rows, top first, 4 bytes a pixel, `pitch` bytes apart.
  // False once anything has failed (no further rows are taken).
  bool writeRows(const uint8_t* rows, int pitch, int count);
  // Ends the file and closes it; true when every row was given and the
  // whole file reached the disk. Failures are logged under "TEXTURE".
  bool finish();

 private:
  struct Png;
  bool fail(const char* what);

  std::string _path;
  int _height = 0;
  int _written = 0;
  SDL_RWops* _out = nullptr;
  std::unique_ptr<Png> _png;
  bool _failed = false;
};

}  // namespace ge
