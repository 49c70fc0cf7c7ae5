#include "core/Math.h"

#include <algorithm>
#include <limits>

namespace ge {

Rect Rect::unionWithRect(const Rect& r) const {
  const float minX = std::min(getMinX(), r.getMinX());
  const float minY = std::min(getMinY(), r.getMinY());
  const float maxX = std::max(getMaxX(), r.getMaxX());
  const float maxY = std::max(getMaxY(), r.getMaxY());
  return {minX, minY, maxX - minX, maxY - minY};
}

Rect AffineTransform::apply(const Rect& r) const {
  const Vec2 corners[] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                          apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::operator*(const AffineTransform& f) const {
  return {a * f.a + c * f.b,        b * f.a + d * f.b,        a * f.c + c * f.d,
          b * f.c + d * f.d,        a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

AffineTransform AffineTransform::inverted() const {
  const float det = a * d - b * c;
  if (det == 0) {
    // A collapsed transform (scale 0) has no inverse: map everything to NaN so
    // that no rectangle contains the result and nothing is hit through it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {0, 0, 0, 0, nan, nan};
  }
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

AffineTransform AffineTransform::rotation(float degrees) {
  // y points up, so clockwise turns +x towards -y.
  const float r = degreesToRadians(degrees);
  const float cs = std::cos(r), sn = std::sin(r);
  return {cs, -sn, sn, cs, 0, 0};
}

}  // namespace ge
