/*
 * Converts property-list XML to Value trees and back. Reading loads the whole buffer into a
 * pugixml document, checks the root and the kind of its first element, then descends recursively,
 * each element filling a Value slot inside its parent's container. The first failure logs one line
 * with the source name and unwinds as false through every level, so a caller gets an empty
 * container, not a half-read one. Writing walks a Value tree into a new pugixml document and
 * prints that to a string. Some types change on a round trip: a date comes back as a string and a
 * float as a double.
 */
#include "resources/Plist.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "core/Charconv.h"
#include "core/Log.h"
#include "resources/PlistBase64.h"

namespace ge::plist {

namespace {

// Deeper nesting than any real sheet or catalogue: refuse it rather than
// recurse off the stack on hostile input.
constexpr int kMaxDepth = 256;

// The result is a view into the argument, so it lives no longer than that text. For " 42\n" the
// first kept index is 1 and the last 2, giving length 2. All-blank text must return early, because
// substr would throw on npos.
std::string_view trimmed(std::string_view s) {
  const char* ws = " \t\r\n";
  size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// All text of an element: pugixml may split it into several PCDATA/CDATA nodes.
std::string textOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

template <class T>
bool parseNumber(std::string_view s, T& out) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = ge::fromChars(s.data(), s.data() + s.size(), out);
  // The whole text must be used up: "12px" stops at the p and is refused, not read as 12.
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

class Parser {
 public:
  explicit Parser(const std::string& source) : _source(source) {}

  bool parseDocument(const char* bytes, size_t size, const char* rootKind, Value& out) {
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer(bytes, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) return fail(std::string("not XML (") + result.description() + ")");
    pugi::xml_node root = doc.document_element();
    // With no root element the node is null, and pugixml gives it an empty name, so the comparison
    // needs no separate check.
    if (std::strcmp(root.name(), "plist") != 0) return fail(std::string("root is <") + root.name() + ">, not <plist>");
    pugi::xml_node top = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    if (!top || std::strcmp(top.name(), rootKind) != 0) {
      return fail(std::string("top element is not <") + rootKind + ">");
    }
    return parseElement(top, out, 0);
  }

 private:
  bool fail(const std::string& why) {
    logAt(LogPriority::Error, "PLIST", "cannot read %s: %s", _source.c_str(), why.c_str());
    return false;
  }

  bool parseElement(const pugi::xml_node& node, Value& out, int depth) {
    // The top element has depth 0, so 257 nested levels pass and the next one is refused.
    if (depth > kMaxDepth) return fail("nested too deeply");
    std::string_view name = node.name();
    if (name == "dict") return parseDict(node, out, depth);
    if (name == "array") return parseArray(node, out, depth);
    if (name == "string" || name == "date") {
      out = Value(textOf(node));
      return true;
    }
    if (name == "true" || name == "false") {
      out = Value(name == "true");
      return true;
    }
    if (name == "integer") return parseInteger(node, out);
    if (name == "real") return parseReal(node, out);
    if (name == "data") return parseData(node, out);
    return fail("unknown element <" + std::string(name) + ">");
  }

  bool parseDict(const pugi::xml_node& node, Value& out, int depth) {
    ValueMap map;
    std::string key;
    // A separate flag, because an empty <key> is a legal key and an empty string can't mean "none
    // pending".
    bool haveKey = false;
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (std::strcmp(child.name(), "key") == 0) {
        if (haveKey) return fail("<key>" + key + "</key> has no value");
        key = textOf(child);
        haveKey = true;
        continue;
      }
      if (!haveKey) return fail(std::string("<") + child.name() + "> in a <dict> without a <key>");
      // A repeated key reuses the same slot, so the later value wins. Nested dictionaries fill
      // their own local map, which keeps this reference valid during the recursion.
      if (!parseElement(child, map[key], depth + 1)) return false;
      haveKey = false;
    }
    if (haveKey) return fail("<key>" + key + "</key> has no value");
    out = Value(std::move(map));
    return true;
  }

  bool parseArray(const pugi::xml_node& node, Value& out, int depth) {
    ValueVector vector;
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      // The new slot's reference holds because nothing more is appended to this vector until the
      // nested parse returns.
      if (!parseElement(child, vector.emplace_back(), depth + 1)) return false;
    }
    out = Value(std::move(vector));
    return true;
  }

  bool parseInteger(const pugi::xml_node& node, Value& out) {
    long long n = 0;
    std::string text = textOf(node);
    if (!parseNumber(text, n)) return fail("bad <integer> \"" + text + "\"");
    // Value has no wider integer: keep large ones exact-ish rather than wrap.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      // 3000000000 doesn't fit an int and becomes a double, which is exact for whole numbers up to
      // 2^53.
      out = Value(static_cast<double>(n));
    } else {
      out = Value(static_cast<int>(n));
    }
    return true;
  }

  bool parseReal(const pugi::xml_node& node, Value& out) {
    double d = 0;
    std::string text = textOf(node);
    if (!parseNumber(text, d)) return fail("bad <real> \"" + text + "\"");
    out = Value(d);
    return true;
  }

  bool parseData(const pugi::xml_node& node, Value& out) {
    std::string bytes;
    if (!detail::decodeBase64(textOf(node), bytes)) return fail("bad base64 in <data>");
    // Raw bytes and text share one Value type, so the writer later decides by content: data that
    // happens to be plain ASCII text goes out as <string>.
    out = Value(std::move(bytes));
    return true;
  }

  // Held by reference: each Parser is a temporary used within one call, so the caller's string
  // outlives it.
  const std::string& _source;
};

// --- writing ---

// XML text cannot carry control characters (a CR would even come back as LF)
// or broken UTF-8: such strings - bytes from a <data> element - go back as <data>.
bool isXmlText(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and be taken for
    // control characters.
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != '\t' && c != '\n') return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text is refused here, before the loop below could read
    // past it.
    if (length == 0 || i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

void writeValue(pugi::xml_node parent, const Value& value);

void writeMap(pugi::xml_node parent, const ValueMap& map) {
  pugi::xml_node dict = parent.append_child("dict");
  std::vector<const ValueMap::value_type*> entries;
  entries.reserve(map.size());
  // Must bind by reference: the stored pointers go into the map itself, and a copy would leave
  // them dangling.
  for (const auto& entry : map) entries.push_back(&entry);
  // Sorting makes equal maps give identical text. The order is by bytes, so "item10" comes before
  // "item2".
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) {
    dict.append_child("key").text().set(entry->first.c_str());
    writeValue(dict, entry->second);
  }
}

void writeVector(pugi::xml_node parent, const ValueVector& vector) {
  pugi::xml_node array = parent.append_child("array");
  for (const Value& v : vector) writeValue(array, v);
}

void writeValue(pugi::xml_node parent, const Value& value) {
  switch (value.getType()) {
    case Value::Type::MAP: writeMap(parent, value.asValueMap()); break;
    case Value::Type::VECTOR: writeVector(parent, value.asValueVector()); break;
    case Value::Type::BOOLEAN: parent.append_child(value.asBool() ? "true" : "false"); break;
    // Numbers go out in the text form Value gives them, which parseNumber must be able to read
    // back.
    case Value::Type::INTEGER: parent.append_child("integer").text().set(value.asString().c_str()); break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: parent.append_child("real").text().set(value.asString().c_str()); break;
    case Value::Type::STRING:
    // A plist has no null, so an empty Value is written as text and reads back as such.
    case Value::Type::NONE: {
      std::string text = value.asString();
      if (!isXmlText(text)) {
        parent.append_child("data").text().set(detail::encodeBase64(text).c_str());
        break;
      }
      pugi::xml_node s = parent.append_child("string");
      // A text child even when empty, so "<string></string>" and not "<string />".
      s.append_child(pugi::node_pcdata).set_value(text.c_str());
      break;
    }
  }
}

std::string writeDocument(const Value& top) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  doc.append_child(pugi::node_doctype)
      .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
  pugi::xml_node plist = doc.append_child("plist");
  plist.append_attribute("version") = "1.0";
  writeValue(plist, top);
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace

// An empty result can mean a failure or a genuinely empty <dict>; only the log tells them apart.
// Asking for "dict" guarantees that the Value holds a map when parsing succeeds.
ValueMap parseValueMap(const char* bytes, size_t size, const std::string& source) {
  Value out;
  if (bytes == nullptr || size == 0) {
    logAt(LogPriority::Error, "PLIST", "cannot read %s: empty", source.c_str());
    return {};
  }
  if (!Parser(source).parseDocument(bytes, size, "dict", out)) return {};
  return std::move(out.asValueMap());
}

ValueVector parseValueVector(const char* bytes, size_t size, const std::string& source) {
  Value out;
  if (bytes == nullptr || size == 0) {
    logAt(LogPriority::Error, "PLIST", "cannot read %s: empty", source.c_str());
    return {};
  }
  if (!Parser(source).parseDocument(bytes, size, "array", out)) return {};
  return std::move(out.asValueVector());
}

std::string writeValueMap(const ValueMap& map) { return writeDocument(Value(map)); }

std::string writeValueVector(const ValueVector& vector) { return writeDocument(Value(vector)); }

}  // namespace ge::plist
