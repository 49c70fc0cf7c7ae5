#pragma once
// What the browser host tells the bridge's web backend: where the events go
// (the host's event log; the page hears each one too) and the app's version,
// which a phone's build carries in its package.

#include <functional>
#include <string>
#include <string_view>

namespace webbridge {

// Each event is one JSON object, the very text the Java helper writes on
// the desktop, so both event logs read alike.
using EventSink = std::function<void(std::string_view json)>;
void setEventSink(EventSink sink);
void setAppVersion(int version);

// The JSON text of one event, members in the order given.
std::string eventJson(std::initializer_list<std::pair<std::string_view, std::string_view>> textMembers);

}  // namespace webbridge
