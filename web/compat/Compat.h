#pragma once
// What the browser's C library lacks of the phone's and the desktop's, given
// to every file of the browser build (-include) so that no game or engine
// source has to know which C library it is built against.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Bionic and glibc have it; here it is drawn from the browser's
// cryptographic source, as theirs is from the system's.
uint32_t arc4random(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <version>
// The browser build's C++ library predates std::bit_cast; the compiler's
// own builtin is what later libraries define it with.
#if !defined(__cpp_lib_bit_cast)
#include <bit>
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of one size");
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
