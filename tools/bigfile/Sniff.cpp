/*
 * Judges from the first bytes whether content fits the extension of its name; JSON alone is parsed
 * in full. An extension without a test gives Unknown rather than Mismatch, so callers can tell
 * unchecked from wrong.
 */
#include "tools/bigfile/Sniff.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace bigfile_cli {
namespace {

bool startsWith(const std::vector<unsigned char>& bytes, std::string_view prefix) {
  // The size test keeps equal from reading past short input. The cast matters where char is
  // signed: 0x89 would otherwise compare as a negative number.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

bool isJson(const std::vector<unsigned char>& bytes) {
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  Json::Value value;
  std::string errors;
  const char* text = reinterpret_cast<const char*>(bytes.data());
  return reader->parse(text, text + bytes.size(), &value, &errors);
}

bool isPlist(const std::vector<unsigned char>& bytes) {
  return startsWith(bytes, "<?xml") || startsWith(bytes, "\xEF\xBB\xBF<?xml") || startsWith(bytes, "<plist") ||
         startsWith(bytes, "bplist");
}

}  // namespace

// "A.PNG" gives "png"; a name without a dot gives an empty string.
std::string extensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Unlike extensionOf this respects case, so "a.MP3" is not accepted.
bool isMp3Name(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "mp3") == 0;
}

Kind sniff(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string ext = extensionOf(name);
  bool matches = false;
  if (ext == "png") {
    matches = startsWith(bytes, "\x89PNG\r\n\x1a\n");
  } else if (ext == "jpg" || ext == "jpeg") {
    matches = startsWith(bytes, "\xFF\xD8\xFF");
  } else if (ext == "plist") {
    matches = isPlist(bytes);
  } else if (ext == "json") {
    matches = isJson(bytes);
  } else if (ext == "ogg") {
    matches = startsWith(bytes, "OggS");
  } else if (ext == "wav") {
    matches = startsWith(bytes, "RIFF");
  } else if (ext == "mp3") {
    // Without a tag, an MPEG frame starts with eleven set bits: 0xFF, then the top three of the
    // next byte, as in 0xFB & 0xE0 = 0xE0.
    matches = startsWith(bytes, "ID3") || (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0);
  } else if (ext == "ttf" || ext == "otf") {
    // The explicit length is needed because the literal begins with a zero byte; without it the
    // prefix would be empty and match everything.
    matches = startsWith(bytes, std::string_view("\x00\x01\x00\x00", 4)) || startsWith(bytes, "OTTO") ||
              startsWith(bytes, "true");
  } else {
    return Kind::Unknown;
  }
  return matches ? Kind::Matches : Kind::Mismatch;
}

}  // namespace bigfile_cli
