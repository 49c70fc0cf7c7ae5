// The bridge's web backend: the page does what the Java helper does on a
// phone. Every event also reaches the page as `Module.gunsimBridgeEvent(json)`,
// which vibrates through navigator.vibrate where the browser has it and
// shows that the game has ended when it asks to leave.

#include <emscripten.h>

#include <cstdio>
#include <map>
#include <string>

#include "PlatformBridge.h"
#include "web/WebBridge.h"

namespace webbridge {
namespace {

EventSink& sink() {
  static EventSink installed;
  return installed;
}

int& appVersion() {
  static int version = 10;  // a new player, as the desktop's helper defaults
  return version;
}

// One UTF-16 unit as the helper writes it: ASCII as is, anything else escaped.
void appendUnit(std::string& out, unsigned unit) {
  if (unit == '"' || unit == '\\') {
    out += '\\';
    out += static_cast<char>(unit);
  } else if (unit >= 0x20 && unit < 0x7f) {
    out += static_cast<char>(unit);
  } else {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", unit);
    out += escape;
  }
}

// UTF-8 decoded to the UTF-16 units Java's string holds; a byte that starts
// no valid sequence stands for itself, as U+FFFD would hide what was sent.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
    unsigned code = lead;
    size_t used = 1;
    if (extra > 0 && i + extra < text.size()) {
      unsigned decoded = lead & (0x3fu >> extra);
      size_t k = 1;
      for (; k <= extra && (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80; ++k) {
        decoded = (decoded << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
      }
      if (k > extra) code = decoded, used = extra + 1;
    }
    if (code >= 0x10000) {
      appendUnit(out, 0xd800 + ((code - 0x10000) >> 10));
      appendUnit(out, 0xdc00 + ((code - 0x10000) & 0x3ff));
    } else {
      appendUnit(out, code);
    }
    i += used;
  }
  out += '"';
}

void emit(const std::string& json) {
  if (const EventSink& installed = sink()) installed(json);
  EM_ASM({ if (Module.gunsimBridgeEvent) Module.gunsimBridgeEvent(UTF8ToString($0)); }, json.c_str());
}

}  // namespace

void setEventSink(EventSink installed) { sink() = std::move(installed); }
void setAppVersion(int version) { appVersion() = version; }

std::string eventJson(std::initializer_list<std::pair<std::string_view, std::string_view>> textMembers) {
  std::string json = "{";
  for (const auto& [name, value] : textMembers) {
    if (json.size() > 1) json += ',';
    appendQuoted(json, name);
    json += ':';
    appendQuoted(json, value);
  }
  return json + "}";
}

}  // namespace webbridge

namespace {

const char* textOrEmpty(const char* text, const char* method, int line) {
  return PlatformBridge::textOrEmptyAt(text, method, __FILE__, line);
}

class WebPlatformBridge final : public PlatformBridge {
 public:
  // No remote configuration in a browser: every answer is the default.
  int getConfigInt(const char*, int defaultValue) override { return defaultValue; }
  bool getConfigBool(const char*, bool defaultValue) override { return defaultValue; }
  std::string getConfigString(const char*, const char* defaultValue) override {
    return textOrEmpty(defaultValue, "getConfigString", __LINE__);
  }
  // A store for the page's lifetime, so that what was set reads back.
  std::string getStringWithKey(const char* key, const char* defaultValue) override {
    const char* fallback = textOrEmpty(defaultValue, "getStringWithKey", __LINE__);
    if (key == nullptr) return fallback;
    auto found = _strings.find(key);
    return found == _strings.end() ? fallback : found->second;
  }
  void setStringWithKey(const char* key, const char* value) override {
    if (key == nullptr) return;
    if (value == nullptr) {
      _strings.erase(key);
    } else {
      _strings[key] = value;
    }
  }
  // Store, sharing and wallpaper screens have no counterpart in a page.
  void rateUs() override {}
  void shareThisApp() override {}
  void downloadImage(const char*, const char*, const char*) override {}
  void openSubApp(const char*) override {}
  void openMarketForApp(const char*) override {}
  void openWallpaperSetting(const char*) override {}
  bool isPackageIsInstatlled(const char*) override { return false; }

  void onExit() override { webbridge::emit(webbridge::eventJson({{"type", "exit"}})); }
  void umengCount(const char* event) override {
    webbridge::emit(webbridge::eventJson({{"type", "analytics"}, {"event", textOrEmpty(event, "umengCount", __LINE__)}}));
  }
  void umengCount(const char* event, const char* key, const char* value) override {
    webbridge::emit(webbridge::eventJson({{"type", "analytics"},
                                          {"event", textOrEmpty(event, "umengCount", __LINE__)},
                                          {"key", textOrEmpty(key, "umengCount", __LINE__)},
                                          {"value", textOrEmpty(value, "umengCount", __LINE__)}}));
  }
  // No ad network in a page: the request is an event and no ad is shown.
  void showIntersitial() override { webbridge::emit(webbridge::eventJson({{"type", "ad"}})); }
  bool showIntersitialAtPos(const char* position) override {
    webbridge::emit(
        webbridge::eventJson({{"type", "ad"}, {"position", textOrEmpty(position, "showIntersitialAtPos", __LINE__)}}));
    return false;
  }
  bool canVibrate() override {
    return EM_ASM_INT({ return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0; }) != 0;
  }
  // The length is a number in the event, as the helper writes it.
  void vibrate(int length) override {
    std::string json = webbridge::eventJson({{"type", "vibrate"}});
    json.pop_back();
    webbridge::emit(json + ",\"length\":" + std::to_string(length) + "}");
  }
  int getAppVersion() override { return webbridge::appVersion(); }

 private:
  std::map<std::string, std::string> _strings;
};

}  // namespace

PlatformBridge& PlatformBridge::get() {
  static WebPlatformBridge bridge;
  return bridge;
}
