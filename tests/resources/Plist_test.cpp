/*
 * Checks that property lists turn into ValueMap and ValueVector trees and back without losing
 * types or bytes, and that broken input gives an empty container plus a log line. Well-formed
 * samples are small bodies placed in the standard plist envelope, parsed through two thin helpers
 * and compared value by value. Failure tests install a LogTap before they parse, because an empty
 * container alone can't tell a refused document from an empty one. The base64 codec is then tested
 * directly, for its exact output and its handling of padding.
 */
#include "resources/Plist.h"

#include <gtest/gtest.h>

#include "ResourcesTestSupport.h"
#include "resources/PlistBase64.h"

namespace ge {
namespace {

using restest::LogTap;

std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" +
         body + "</plist>";
}

// The name "test" ends up in the reader's log line, which is how PlistBadInput can look for
// "PLIST: cannot read test".
ValueMap parseMap(const std::string& text) { return plist::parseValueMap(text.data(), text.size(), "test"); }
ValueVector parseVector(const std::string& text) { return plist::parseValueVector(text.data(), text.size(), "test"); }

TEST(Plist, ReadsEveryElementKind) {
  ValueMap m = parseMap(wrap(R"(
    <dict>
      <key>name</key><string>  Desert &amp; "Eagle"  </string>
      <key>bulletNum</key><integer>-7</integer>
      <key>throwSpeed</key><real>1.25</real>
      <key>on</key><true/>
      <key>off</key><false/>
      <key>when</key><date>2014-05-01T10:00:00Z</date>
      <key>blob</key><data>
        aGVs
        bG8=
      </data>
      <key>cdata</key><string><![CDATA[a<b]]></string>
      <key>empty</key><string/>
      <key>guns</key><array><dict><key>index</key><string>01</string></dict></array>
    </dict>)"));
  // The entity is decoded but the outer spaces stay: string text is not trimmed.
  EXPECT_EQ(m["name"].asString(), "  Desert & \"Eagle\"  ");
  EXPECT_EQ(m["bulletNum"].getType(), Value::Type::INTEGER);
  EXPECT_EQ(m["bulletNum"].asInt(), -7);
  EXPECT_EQ(m["throwSpeed"].getType(), Value::Type::DOUBLE);
  EXPECT_DOUBLE_EQ(m["throwSpeed"].asDouble(), 1.25);
  EXPECT_EQ(m["on"], Value(true));
  EXPECT_EQ(m["off"], Value(false));
  EXPECT_EQ(m["when"].asString(), "2014-05-01T10:00:00Z");
  // Line breaks and indentation inside the data element are skipped; aGVs gives "hel" and bG8=
  // gives "lo".
  EXPECT_EQ(m["blob"].asString(), "hello");
  EXPECT_EQ(m["cdata"].asString(), "a<b");
  EXPECT_EQ(m["empty"], Value(""));
  ASSERT_EQ(m["guns"].asValueVector().size(), 1u);
  // "01" has to stay a string, since as a number it would lose its leading zero.
  EXPECT_EQ(m["guns"].asValueVector()[0].asValueMap().at("index").asString(), "01");
}

TEST(Plist, WhitespaceOnlyStringKeepsItsSpaces) {
  // Text of nothing but spaces is easily mistaken for layout between elements and dropped, so it
  // needs a case of its own.
  ValueMap m = parseMap(wrap("<dict><key>k</key><string>   </string></dict>"));
  EXPECT_EQ(m["k"].asString(), "   ");
}

TEST(Plist, ReadsAnArrayRoot) {
  ValueVector v = parseVector(wrap("<array><string>01</string><integer>3</integer><array/></array>"));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].asString(), "01");
  EXPECT_EQ(v[1].asInt(), 3);
  EXPECT_EQ(v[2].getType(), Value::Type::VECTOR);
}

TEST(Plist, IntegerBeyondIntKeepsItsValue) {
  // 4294967296 is 2 to the power 32, so a reader that cut it down to 32 bits would return 0.
  ValueMap m = parseMap(wrap("<dict><key>big</key><integer>4294967296</integer></dict>"));
  EXPECT_DOUBLE_EQ(m["big"].asDouble(), 4294967296.0);
}

TEST(Plist, RoundTripKeepsEveryValue) {
  ValueMap original{
      {"text", Value("a <b> & \"c\" \xC3\xA9")},
      {"code", Value("08")},
      {"int", Value(-12)},
      {"real", Value(0.1)},
      {"yes", Value(true)},
      {"no", Value(false)},
      {"empty", Value("")},
      {"list", Value(ValueVector{Value(1), Value(ValueMap{{"x", Value(2.5)}}), Value(ValueVector{})})},
      {"nested", Value(ValueMap{{"deeper", Value(ValueMap{})}})},
  };
  std::string text = plist::writeValueMap(original);
  // A backward search from position 0 can match only at the very start, so this asserts a prefix.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
  EXPECT_NE(text.find("<!DOCTYPE plist PUBLIC"), std::string::npos);
  EXPECT_NE(text.find("<true />"), std::string::npos) << text;
  EXPECT_EQ(parseMap(text), original);

  ValueVector list{Value("a"), Value(3), Value(ValueVector{Value(false)})};
  std::string listText = plist::writeValueVector(list);
  EXPECT_EQ(parseVector(listText), list);
}

TEST(Plist, BytesThatXmlCannotCarryGoBackAsData) {
  // Each entry fails as XML text in its own way: a NUL, a carriage return that parsing would turn
  // into a plain newline, control characters, bytes that are not UTF-8, and a lead byte without
  // its continuation. The explicit length 3 keeps the NUL from ending the first one early.
  const std::string binary[] = {std::string("a\0b", 3), "line\r\nend", "\x01\x02", "\xFF\xFE", "\xC3"};
  for (const std::string& bytes : binary) {
    ValueMap m{{"blob", Value(bytes)}};
    std::string text = plist::writeValueMap(m);
    EXPECT_NE(text.find("<data>"), std::string::npos) << text;
    EXPECT_EQ(parseMap(text), m) << text;
  }
  // Tab, newline and complete UTF-8 sequences are legal XML text, so they must not trigger the
  // data form.
  std::string text = plist::writeValueMap({{"t", Value("tab\tand\nnewline \xC3\xA9")}});
  EXPECT_EQ(text.find("<data>"), std::string::npos) << "plain text stays a <string>";
}

TEST(Plist, WriterIsStableAndWritesNullAsEmptyString) {
  ValueMap m{{"b", Value(1)}, {"a", Value()}, {"c", Value(2)}};
  std::string text = plist::writeValueMap(m);
  // A map rebuilt from the same entries must give identical text, and the keys appear as a, b, c
  // although they were listed as b, a, c.
  EXPECT_EQ(text, plist::writeValueMap(ValueMap(m.begin(), m.end())));
  EXPECT_LT(text.find("<key>a</key>"), text.find("<key>b</key>"));
  EXPECT_LT(text.find("<key>b</key>"), text.find("<key>c</key>"));
  // Null does not survive the round trip: it comes back as an empty string.
  EXPECT_EQ(parseMap(text)["a"], Value(""));
}

struct BadInput {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores, as GoogleTest requires.
  const char* label;
  // A std::string because the "binary" sample contains a NUL, where a C string would end.
  std::string text;
  const char* reason;  // a fragment of the log line
};

class PlistBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(PlistBadInput, GivesAnEmptyResultAndALogLine) {
  LogTap tap;
  EXPECT_TRUE(parseMap(GetParam().text).empty());
  // Stops the test when nothing matched, so the next line can index the first log line.
  ASSERT_TRUE(tap.contains("PLIST: cannot read test")) << (tap.lines().empty() ? "" : tap.lines()[0]);
  EXPECT_TRUE(tap.contains(GetParam().reason)) << tap.lines()[0];
}

// The nesting is well formed and correctly closed, so the refusal has to come from a depth limit
// and not from a syntax error.
std::string deepNesting() {
  std::string s;
  for (int i = 0; i < 5000; ++i) s += "<array>";
  for (int i = 0; i < 5000; ++i) s += "</array>";
  return wrap("<dict><key>k</key>" + s + "</dict>");
}

// The envelope runs to 142 characters before the opening plist tag, so the "truncated" sample, cut
// at 150, ends inside that tag.
INSTANTIATE_TEST_SUITE_P(
    Table, PlistBadInput,
    ::testing::Values(
        BadInput{"empty", "", "empty"},
        BadInput{"notXml", "just some text, not a plist", "not XML"},
        BadInput{"binary", std::string("bplist00\0\x01\x02", 11), "not XML"},
        BadInput{"truncated", wrap("<dict><key>a</key><string>b</string>").substr(0, 150), "not XML"},
        BadInput{"wrongRoot", "<root><dict/></root>", "root is <root>"},
        BadInput{"arrayWhereDictWanted", wrap("<array/>"), "top element is not <dict>"},
        BadInput{"emptyPlist", wrap(""), "top element is not <dict>"},
        BadInput{"keyWithoutValue", wrap("<dict><key>a</key></dict>"), "<key>a</key> has no value"},
        BadInput{"twoKeys", wrap("<dict><key>a</key><key>b</key><true/></dict>"), "<key>a</key> has no value"},
        BadInput{"valueWithoutKey", wrap("<dict><string>x</string></dict>"), "without a <key>"},
        BadInput{"badInteger", wrap("<dict><key>a</key><integer>12abc</integer></dict>"), "bad <integer>"},
        BadInput{"emptyInteger", wrap("<dict><key>a</key><integer/></dict>"), "bad <integer>"},
        BadInput{"badReal", wrap("<dict><key>a</key><real>fast</real></dict>"), "bad <real>"},
        BadInput{"badBase64", wrap("<dict><key>a</key><data>@@@@</data></dict>"), "bad base64"},
        BadInput{"unknownElement", wrap("<dict><key>a</key><float>1</float></dict>"), "unknown element <float>"},
        BadInput{"deepNesting", deepNesting(), "nested too deeply"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Plist, VectorReaderRejectsADictRoot) {
  LogTap tap;
  std::string text = wrap("<dict/>");
  EXPECT_TRUE(plist::parseValueVector(text.data(), text.size(), "cat").empty());
  EXPECT_TRUE(tap.contains("PLIST: cannot read cat: top element is not <array>"));
}

struct Base64Case {
  const char* in;
  bool ok;
  const char* out;
};

TEST(PlistBase64, EncodesWithPaddingAndDecodesItsOwnOutput) {
  // Three bytes make four characters; a remainder of one byte is padded with two signs, of two
  // bytes with one. The bytes 00 FF 10 split into the six-bit values 0, 15, 60 and 16, which are
  // A, P, 8 and Q.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {std::string("\0\xFF\x10", 3), "AP8Q"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(plist::detail::encodeBase64(bytes), text);
    std::string back;
    EXPECT_TRUE(plist::detail::decodeBase64(text, back));
    EXPECT_EQ(back, bytes);
  }
}

TEST(PlistBase64, DecodesPaddingAndRejectsBrokenEndings) {
  // Padding may be left out or spaced apart, but if present it must be complete and final. A lone
  // "T" is refused because it carries six bits, less than one byte.
  const Base64Case cases[] = {
      {"", true, ""},          {"TWFu", true, "Man"},  {"TWE=", true, "Ma"},  {"TQ==", true, "M"},
      {"TWE", true, "Ma"},     {"T Q = =", true, "M"}, {"TQ=", false, ""},    {"T", false, ""},
      {"TQ==TQ==", false, ""}, {"TQ===", false, ""},   {"TW!u", false, ""},
  };
  for (const Base64Case& c : cases) {
    std::string out;
    EXPECT_EQ(plist::detail::decodeBase64(c.in, out), c.ok) << c.in;
    // After a refusal the contents of the output are left unchecked, so callers can't rely on
    // them.
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

}  // namespace
}  // namespace ge
