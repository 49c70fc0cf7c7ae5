#pragma once
// The archive key: package name followed by a file name, in a fixed 256-byte
// buffer. A key that would not fit is refused rather than cut short, since a
// shortened key would silently decipher to garbage.

#include <array>
#include <optional>
#include <string_view>

namespace bigfile_detail {

inline constexpr size_t kKeyBufferSize = 256;

struct ArchiveKey {
  ArchiveKey() {}  // leaves the buffer as it is: makeArchiveKey fills and ends it
  std::array<char, kKeyBufferSize> text;
  char* c_str() { return text.data(); }
};

// Empty when the key is longer than 255 characters or would be empty (logged).
std::optional<ArchiveKey> makeArchiveKey(std::string_view packName, std::string_view fileName);

}  // namespace bigfile_detail
