#include "FramePacer.h"

#include <algorithm>
#include <cmath>

namespace gunsim {

int FramePacer::framesAt(double nowMs) {
  const double elapsed = _last ? std::max(0.0, nowMs - _lastMs) : _frameMs;
  _last = true;
  _lastMs = nowMs;
  _owed += elapsed;
  // The nearest whole number of frames: what is left over stays within half
  // a frame either way and counts towards the next display frame.
  const double frames = std::floor(_owed / _frameMs + 0.5);
  if (frames > _mostPerCall) {
    _owed = 0;
    return _mostPerCall;
  }
  _owed -= frames * _frameMs;
  return static_cast<int>(frames);
}

}  // namespace gunsim
