#include "LibraryNoise.h"

#include <dlfcn.h>

#include <cstdarg>

namespace gunsim {
namespace {

// The handlers as the libraries declare them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
using WaylandLogHandler = void (*)(const char* fmt, va_list args);
using SetWaylandLogHandler = void (*)(WaylandLogHandler);

void dropAlsaLine(const char*, int, const char*, int, const char*, ...) {}
void dropWaylandLine(const char*, va_list) {}

// SDL loads these libraries by the same names, so it gets the very copies
// whose handlers are set here. They stay loaded for that: never closed.
void* library(const char* name) { return dlopen(name, RTLD_NOW | RTLD_GLOBAL); }

}  // namespace

void quietLibraryNoise() {
  if (void* alsa = library("libasound.so.2")) {
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
      set(dropAlsaLine);
    }
  }
  if (void* wayland = library("libwayland-client.so.0")) {
    if (auto set = reinterpret_cast<SetWaylandLogHandler>(dlsym(wayland, "wl_log_set_handler_client"))) {
      set(dropWaylandLine);
    }
  }
}

}  // namespace gunsim
