#pragma once
// The base64 of plist <data> elements (whitespace and line breaks allowed when read).

#include <string>
#include <string_view>

namespace ge::plist::detail {

// False on characters outside the alphabet or a broken ending.
bool decodeBase64(std::string_view text, std::string& out);
// Padded, on one line.
std::string encodeBase64(std::string_view bytes);

}  // namespace ge::plist::detail
