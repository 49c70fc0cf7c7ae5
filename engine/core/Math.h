/*
 * Small plain values for geometry and colour, passed around by copy, with most of their arithmetic
 * and tests inline. A Rect is a Vec2 and a Size, and AffineTransform maps points and rectangles
 * and composes with other transforms, so a chain of nested coordinate spaces folds into one value.
 * Equality is exact, field by field, with no tolerance for rounding.
 */
#pragma once
// Value types: points, sizes, rectangles, colours and the 2D affine transform.
// Angles are in degrees, clockwise positive (the engine's convention).

#include <cmath>
#include <cstdint>

namespace ge {

struct Vec2 {
  float x = 0;
  float y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // A NaN coordinate makes a vector unequal even to itself.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
  // Only declared here, because Vec2 is still incomplete inside its own body; the constexpr
  // definitions follow the struct. The other types do the same.
  static const Vec2 ZERO;
  static const Vec2 ANCHOR_MIDDLE;
};
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

struct Size {
  float width = 0;
  float height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// The origin is the corner with the smallest x and y as long as the size is not negative. A
// negative width puts getMaxX below getMinX, and containsPoint then accepts nothing.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr bool operator==(const Rect&) const = default;
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMidX() const { return origin.x + size.width / 2; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidY() const { return origin.y + size.height / 2; }
  // Edges included.
  bool containsPoint(Vec2 p) const {
    // For a span of 0 to 10 both 0 and 10 are inside, so a point on a shared edge belongs to both
    // neighbours. A NaN coordinate fails its comparisons and the point misses.
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Touching edges count as intersecting.
  bool intersectsRect(const Rect& r) const {
    // Looks for a gap on either axis and negates the answer: spans 0 to 10 and 10 to 20 have no
    // gap, since 10 < 10 is false.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  // The smallest rectangle holding both.
  Rect unionWithRect(const Rect& r) const;
  static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

struct Color3B {
  // White is the default because it is neutral when colours are multiplied channel by channel.
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B&) const = default;
  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B&) const = default;
};

// | a c tx |
// | b d ty |   applied to column vectors (x, y, 1).
struct AffineTransform {
  // These defaults are the identity, and IDENTITY relies on them.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr bool operator==(const AffineTransform&) const = default;
  // With a = d = 2, b = c = 0, tx = 10 and ty = 0, the point (3, 4) becomes (16, 8).
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;
  // this after `first`: (this * first)(p) == this(first(p)).
  AffineTransform operator*(const AffineTransform& first) const;
  // A zero determinant, as from scale(0, 1), gives a transform that maps points to NaN, so
  // Rect::containsPoint rejects them.
  AffineTransform inverted() const;
  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Clockwise rotation by `degrees` (the engine's convention).
  static AffineTransform rotation(float degrees);
  static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

// Changes the unit only; rotation gets its clockwise sense from the signs it gives the sine.
inline float degreesToRadians(float d) { return d * 3.14159265358979323846f / 180.0f; }

}  // namespace ge
