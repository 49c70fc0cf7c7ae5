/*
 * Pins down the conventions of the affine transforms and rectangles: direction of rotation, order
 * of multiplication, inversion, and edges that count as inside. Comparisons after a rotation allow
 * a small tolerance, since the sine and cosine are not exact.
 */
#include <gtest/gtest.h>

#include "core/Math.h"

namespace ge {
namespace {

void expectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(AffineTransform, PositiveRotationTurnsXTowardsMinusY) {
  expectNear(AffineTransform::rotation(90).apply(Vec2(1, 0)), Vec2(0, -1));
  expectNear(AffineTransform::rotation(90).apply(Vec2(0, 1)), Vec2(1, 0));
}

TEST(AffineTransform, ProductAppliesTheRightOperandFirst) {
  const auto t = AffineTransform::translation(10, 0) * AffineTransform::scale(2, 3);
  // (1, 1) is scaled to (2, 3) and then moved to (12, 3); the other order would give (22, 3).
  expectNear(t.apply(Vec2(1, 1)), Vec2(12, 3));
}

TEST(AffineTransform, InverseUndoesTheTransform) {
  const auto t = AffineTransform::translation(5, -7) * AffineTransform::rotation(33) * AffineTransform::scale(2, 0.5f);
  const Vec2 p(3, 4);
  expectNear(t.inverted().apply(t.apply(p)), p);
}

TEST(AffineTransform, CollapsedTransformHasNoPointInsideAnyRect) {
  // A zero scale has no inverse, yet the result must still miss even a rectangle this large.
  const Vec2 p = AffineTransform::scale(0, 1).inverted().apply(Vec2(0, 0));
  EXPECT_FALSE(Rect(-1e9f, -1e9f, 2e9f, 2e9f).containsPoint(p));
}

TEST(AffineTransform, RectIsMappedToItsBoundingBox) {
  // The corner (20, 0) goes to (0, -20) and (0, 10) goes to (10, 0).
  const Rect r = AffineTransform::rotation(90).apply(Rect(0, 0, 20, 10));
  EXPECT_NEAR(r.getMinX(), 0, 1e-4f);
  EXPECT_NEAR(r.getMaxX(), 10, 1e-4f);
  EXPECT_NEAR(r.getMinY(), -20, 1e-4f);
  EXPECT_NEAR(r.getMaxY(), 0, 1e-4f);
}

TEST(Rect, EdgesCountAsInsideAndTouchingRectsIntersect) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.containsPoint({10, 10}));
  EXPECT_FALSE(r.containsPoint({10.01f, 5}));
  EXPECT_TRUE(r.intersectsRect(Rect(10, 0, 5, 5)));
  EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
  // The union spans x 0..21 and y -5..10, hence the height of 15.
  EXPECT_EQ(r.unionWithRect(Rect(20, -5, 1, 1)), Rect(0, -5, 21, 15));
}

}  // namespace
}  // namespace ge
