/*
 * Checks how Value converts between kinds, copies and compares. A table gives one value per row
 * with the result expected from each conversion, and single tests cover what does not fit a row:
 * NaN, reading a collection from another kind, independent copies and equality.
 */
#include "resources/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ge {
namespace {

// One value and what each accessor must return for it. There is no float column, because the test
// narrows asDouble for that; the label becomes the test name.
struct ConversionCase {
  const char* label;
  Value value;
  bool asBool;
  int asInt;
  double asDouble;
  std::string asString;
};

class ValueConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ValueConversion, ReadsAsEveryKind) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(c.value.asBool(), c.asBool);
  EXPECT_EQ(c.value.asInt(), c.asInt);
  EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
  EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
  EXPECT_EQ(c.value.asString(), c.asString);
}

// Numbers outside the int range are clamped to these limits, so 1e20 reads as kMax and -1e20 as
// kMin.
const int kMax = std::numeric_limits<int>::max();
const int kMin = std::numeric_limits<int>::min();

// Integers drop the fraction towards zero, so -2.75 gives -2. Bool is not derived from the
// integer: 0.5 is true though it reads as 0, and so is "abc". Text is false when it is empty,
// "false" or a zero such as "0.0". Text numbers are decimal, so "08" is 8, and reading stops at
// the first character that does not fit, so "15px" is 15.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversion,
    ::testing::Values(
        ConversionCase{"null", Value(), false, 0, 0.0, ""},
        ConversionCase{"emptyString", Value(""), false, 0, 0.0, ""},
        ConversionCase{"nullCString", Value(static_cast<const char*>(nullptr)), false, 0, 0.0, ""},
        ConversionCase{"true", Value(true), true, 1, 1.0, "true"},
        ConversionCase{"false", Value(false), false, 0, 0.0, "false"},
        ConversionCase{"int", Value(-42), true, -42, -42.0, "-42"},
        ConversionCase{"zeroInt", Value(0), false, 0, 0.0, "0"},
        ConversionCase{"double", Value(2.75), true, 2, 2.75, "2.75"},
        ConversionCase{"negativeDouble", Value(-2.75), true, -2, -2.75, "-2.75"},
        ConversionCase{"float", Value(0.5f), true, 0, 0.5, "0.5"},
        ConversionCase{"hugeDouble", Value(1e20), true, kMax, 1e20, "1e+20"},
        ConversionCase{"hugeNegative", Value(-1e20), true, kMin, -1e20, "-1e+20"},
        ConversionCase{"twoDigitCode", Value("08"), true, 8, 8.0, "08"},
        ConversionCase{"zeroText", Value("0"), false, 0, 0.0, "0"},
        ConversionCase{"zeroRealText", Value("0.0"), false, 0, 0.0, "0.0"},
        ConversionCase{"realText", Value("12.5"), true, 12, 12.5, "12.5"},
        ConversionCase{"paddedText", Value("  +7 "), true, 7, 7.0, "  +7 "},
        ConversionCase{"leadingNumber", Value("15px"), true, 15, 15.0, "15px"},
        ConversionCase{"word", Value("abc"), true, 0, 0.0, "abc"},
        ConversionCase{"trueText", Value("true"), true, 0, 0.0, "true"},
        ConversionCase{"falseText", Value("false"), false, 0, 0.0, "false"},
        ConversionCase{"overflowText", Value("99999999999"), true, kMax, 99999999999.0, "99999999999"},
        ConversionCase{"vector", Value(ValueVector{Value(1)}), false, 0, 0.0, ""},
        ConversionCase{"map", Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// NaN compares false with both limits, so clamping alone would not catch it, and converting it to
// int is undefined in C++.
TEST(Value, NanReadsAsZeroInteger) {
  EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

TEST(Value, CollectionOfAnotherKindReadsEmpty) {
  // The const matters: it selects the accessors that only read, while the mutable ones would turn
  // the text into a collection.
  const Value text("x");
  EXPECT_TRUE(text.asValueMap().empty());
  EXPECT_TRUE(text.asValueVector().empty());
  const Value missing;
  EXPECT_TRUE(missing.asValueMap().empty());
}

TEST(Value, CopiesAreDeepAndIndependent) {
  Value original(ValueMap{{"guns", Value(ValueVector{Value("01"), Value("02")})}});
  Value copy = original;
  // Changes a vector nested inside the map, so a copy that shared its inner levels would show
  // three guns in the original as well.
  copy.asValueMap()["guns"].asValueVector().push_back(Value("03"));
  EXPECT_EQ(original.asValueMap().at("guns").asValueVector().size(), 2u);
  EXPECT_EQ(copy.asValueMap().at("guns").asValueVector().size(), 3u);
  EXPECT_FALSE(original == copy);

  // The copy is not read again after the move; only the new owner is checked for all three
  // entries.
  Value moved = std::move(copy);
  EXPECT_EQ(moved.asValueMap().at("guns").asValueVector().size(), 3u);
}

TEST(Value, MutableAccessTurnsAnotherKindIntoAnEmptyCollection) {
  Value v("text");
  // Mutable access discards the text and leaves an empty map, so the key can be added directly.
  // Calling it on a value of another kind therefore loses what was there.
  v.asValueMap()["k"] = Value(3);
  EXPECT_EQ(v.getType(), Value::Type::MAP);
  EXPECT_EQ(v.asValueMap().at("k").asInt(), 3);
}

TEST(Value, EqualityComparesKindAndContents) {
  EXPECT_EQ(Value(1), Value(1));
  // Both sides read as the integer 1, but equality looks at the kind first and does not convert.
  EXPECT_FALSE(Value(1) == Value(1.0));  // kinds differ
  EXPECT_FALSE(Value("1") == Value(1));
  EXPECT_EQ(Value(ValueVector{Value(true)}), Value(ValueVector{Value(true)}));
}

}  // namespace
}  // namespace ge
