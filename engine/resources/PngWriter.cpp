/*
 * Encodes a picture into a PNG file through libpng, with SDL doing the file output. The
 * constructor opens the file and writes the header, writeRows() feeds bands top to bottom while
 * `_written` counts them, and a single finish() comes last. The first failure sets `_failed`,
 * after which both calls return false without touching libpng.
 */
#include "resources/PngWriter.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <utility>

#include "core/Log.h"

namespace ge {

// libpng reports errors by a long jump back into the call that set it up:
// each step below runs inside one such call, with nothing to unwind.
struct PngWriter::Png {
  png_structp png = nullptr;
  png_infop info = nullptr;
};

namespace {

// As SDL_image writes: the stream buffers, and only closing it tells
// whether every byte reached the file.
void writeData(png_structp png, png_bytep bytes, png_size_t size) {
  SDL_RWwrite(static_cast<SDL_RWops*>(png_get_io_ptr(png)), bytes, size, 1);
}

// Must exist even though it does nothing: given a null flush function, libpng installs its own,
// which treats the io pointer as a FILE*.
void flushData(png_structp) {}

bool begin(png_structp png, png_infop info, SDL_RWops* out, int width, int height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, writeData, flushData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool rows(png_structp png, const uint8_t* first, int pitch, int count) {
  if (setjmp(png_jmpbuf(png))) return false;
  // The offset is widened before multiplying: row 30000 at a pitch of 80000 starts at byte 2.4
  // billion, past a 32-bit int.
  for (int i = 0; i < count; ++i) png_write_row(png, first + static_cast<ptrdiff_t>(i) * pitch);
  return true;
}

bool end(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

PngWriter::PngWriter(const std::string& path, int width, int height)
    : _path(path), _height(height), _png(std::make_unique<Png>()) {
  if (width <= 0 || height <= 0) {
    fail("a picture with no pixels");
    return;
  }
  _out = SDL_RWFromFile(path.c_str(), "wb");
  if (_out == nullptr) {
    fail(SDL_GetError());
    return;
  }
  _png->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (_png->png != nullptr) _png->info = png_create_info_struct(_png->png);
  // A null `info` also covers a failed `png`, so begin() only runs with both.
  if (_png->info == nullptr || !begin(_png->png, _png->info, _out, width, height)) fail("cannot encode the picture");
}

PngWriter::~PngWriter() {
  if (_png->png != nullptr) png_destroy_write_struct(&_png->png, _png->info ? &_png->info : nullptr);
  if (_out != nullptr) SDL_RWclose(_out);
}

bool PngWriter::fail(const char* what) {
  if (!_failed) logAt(LogPriority::Error, "TEXTURE", "cannot write %s: %s", _path.c_str(), what);
  _failed = true;
  return false;
}

bool PngWriter::writeRows(const uint8_t* first, int pitch, int count) {
  if (_failed) return false;
  // With 96 of 100 rows written, a band of 4 passes and one of 8 is refused whole.
  if (count < 0 || _written + count > _height) return fail("more rows than the picture has");
  if (!rows(_png->png, first, pitch, count)) return fail("cannot encode the picture");
  _written += count;
  return true;
}

bool PngWriter::finish() {
  if (_failed) return false;
  if (_written != _height) return fail("fewer rows than the picture has");
  if (!end(_png->png, _png->info)) return fail("cannot encode the picture");
  png_destroy_write_struct(&_png->png, &_png->info);
  // `_out` is cleared before closing because SDL_RWclose frees the stream even when it reports an
  // error; the destructor must not close it again.
  SDL_RWops* out = std::exchange(_out, nullptr);
  if (SDL_RWclose(out) != 0) return fail(SDL_GetError());
  return true;
}

}  // namespace ge
