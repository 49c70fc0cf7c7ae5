#pragma once
// The fraction of a length of time that has passed, as every running action
// asks for it every frame: float(clamp(elapsed / length, 0, 1)).
//
// A multiplication by the length's reciprocal (kept beside the length) stands
// in for the division. The product is within two units in the last place of
// the quotient, so both round to the same float unless the quotient lies next
// to a halfway point between two floats (or where floats are subnormal); there
// the division is done. Results are the division's to the bit, which replays
// and event logs rely on.

#include <cstdint>
#include <cstring>

namespace ge {

// 0 for a length that is not positive: such a length has no fraction.
inline double inverseOf(double length) { return length > 0 ? 1.0 / length : 0.0; }

namespace detail {
// True when float(q) is the float of any double within 16 units in the last
// place of q: no halfway point between two floats lies that close. For a q
// whose floats are normal (the caller checks), as the bits float(q) drops
// wrap round from the halfway point less the margin, the ones within the
// margin either side come first.
inline bool roundsLikeItsNeighbours(double q) {
  constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;  // the bits float(q) drops
  constexpr uint64_t kHalfway = uint64_t{1} << 28;
  constexpr uint64_t kMargin = 16;
  uint64_t bits = 0;
  std::memcpy(&bits, &q, sizeof bits);  // std::bit_cast, which the browser build's C++ library lacks
  return ((bits - kHalfway + kMargin) & kBelowFloat) > 2 * kMargin;
}
}  // namespace detail

// float(clamp(elapsed / length, 0, 1)) for a positive length whose reciprocal
// is `inverse` (inverseOf(length)).
inline float timeFraction(double elapsed, double length, double inverse) {
  if (elapsed < 0) return 0.0f;
  const double q = elapsed * inverse;  // a signed zero for a signed zero, as the quotient
  if (q >= 1) return 1.0f;             // the quotient is at least 1 - 2^-52: 1 as a float
  // Below 2^-100 floats may be subnormal: only a zero is kept there.
  if (q >= 0x1p-100 ? detail::roundsLikeItsNeighbours(q) : q == 0) return static_cast<float>(q);
  const double quotient = elapsed / length;
  return static_cast<float>(quotient > 1 ? 1.0 : quotient);  // NaN stays NaN, as clamping keeps it
}

}  // namespace ge
