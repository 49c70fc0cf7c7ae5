#pragma once
// Death tests of GE_EXPECT. It aborts only in builds without NDEBUG; an
// optimised build logs the mistake and goes on (often into undefined
// behaviour, so the statement is not run there at all).

#include <gtest/gtest.h>

#ifdef NDEBUG
#define GE_SKIP_UNLESS_PROGRAMMER_ERRORS_ABORT() \
  GTEST_SKIP() << "GE_EXPECT only logs in a build with NDEBUG; the debug suite checks the abort"
#else
#define GE_SKIP_UNLESS_PROGRAMMER_ERRORS_ABORT() static_cast<void>(0)
#endif
