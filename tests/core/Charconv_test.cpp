// The floating-point text conversions the browser build's library lacks:
// the stand-ins must read and write every text exactly as the standard
// library's std::from_chars and std::to_chars do here.

#include "core/Charconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace ge {
namespace {

TEST(CharconvTest, ReadsEveryTextAsFromCharsDoes) {
  const char* texts[] = {"0",     "-0",   "1",      "12.5",    "3.14159265358979311600", "1e3",  "1E-3", "-2.5e+10",
                         "0.1",   ".5",   "5.",     "1e400",   "-1e400",                 "1e-400", "inf", "-Infinity",
                         "nan",   "+1",   " 1",     "",        "-",                      "abc",  "12abc", "0x1p3",
                         "1e",    "1e+",  "007.5",  "4.9e-324", "1.7976931348623157e308"};
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    const char* end = text + std::strlen(text);
    double expected = -7.25;
    double got = -7.25;
    const auto want = std::from_chars(text, end, expected);
    const auto have = detail::floatFromChars(text, end, got);
    EXPECT_EQ(have.ec, want.ec);
    // Compares how much was read: "12abc" stops after 2 characters, "1e" after 1, and "+1" reads
    // none.
    EXPECT_EQ(have.ptr - text, want.ptr - text);
    // A NaN may have different sign or payload bits, so only its being NaN is compared.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      // Compares bits, because == would accept 0 where -0 is expected.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " vs " << expected;
    }
  }
}

TEST(CharconvTest, WritesTheShortestRoundTripAsToCharsDoes) {
  const double values[] = {0.0,     -0.0,    1.0,     -1.5,   0.1,      1.0 / 3,  100.0,   1e20,   1e21,
                           123456.0, 1e-5,   1.5e-7,  2.5e15, 1e16,     12345678901234567.0, 5e-324,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 0.30000000000000004, 60.0, 16.667};
  for (double value : values) {
    char want[64];
    char have[64];
    const auto w = std::to_chars(want, want + sizeof want, value);
    const auto h = detail::floatToChars(have, have + sizeof have, value);
    ASSERT_EQ(h.ec, std::errc());
    // Neither function writes a terminating null, so the text is bounded by the returned pointer.
    EXPECT_EQ(std::string(have, h.ptr), std::string(want, w.ptr));
  }
  // Floats need their own shortest form: 0.1f is "0.1", but widened to double it would need many
  // more digits.
  const float floats[] = {0.1f, 1.0f / 3, 16777216.0f, 1e-10f, 3.4e38f};
  for (float value : floats) {
    char want[64];
    char have[64];
    const auto w = std::to_chars(want, want + sizeof want, value);
    const auto h = detail::floatToChars(have, have + sizeof have, value);
    EXPECT_EQ(std::string(have, h.ptr), std::string(want, w.ptr));
  }
  // "0.125" takes five characters, so three must give an error and not a cut-off number.
  char small[3];
  EXPECT_EQ(detail::floatToChars(small, small + sizeof small, 0.125).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace ge
