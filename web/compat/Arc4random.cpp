#include "Compat.h"

#include <unistd.h>

#include <cstdlib>

extern "C" uint32_t arc4random(void) {
  uint32_t value = 0;
  // getentropy only fails for a request over 256 bytes.
  if (getentropy(&value, sizeof value) != 0) std::abort();
  return value;
}
