/*
 * Asks the dynamic linker which file holds this very function and returns that file's folder.
 */
#include "NativeLibrary.h"

#include <dlfcn.h>

namespace gunsim {

std::string nativeLibraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&nativeLibraryDirectory), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  // "/a/b.so" gives "/a"; a bare file name gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace gunsim
