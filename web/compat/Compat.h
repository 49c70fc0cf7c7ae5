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
