#pragma once
// UTF-8 <-> UTF-16 for the JNI string conversions. Hand-written because the
// Android build has no ICU to lean on; both directions replace whatever is
// not valid with U+FFFD, one replacement per maximal invalid subpart.

#include <string>
#include <string_view>

namespace ge::utf {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace ge::utf
