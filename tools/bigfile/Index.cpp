/*
 * Reads an enciphered index whole, deciphers it in its own buffer and parses the result as JSON.
 */
#include <filesystem>

#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveKey.h"
#include "platform/detail/AlignedBuffer.h"
#include "tools/bigfile/Commands.h"

namespace bigfile_cli {

bool loadIndex(const std::string& path, const std::string& package, Json::Value& out, std::string& why) {
  unsigned long size = 0;
  bigfile_detail::OwnedBytes bytes(BigFile::getFileData(path.c_str(), "rb", &size));
  if (!bytes) return fail(why, "cannot read " + path);
  // Only the last path component goes into the key, so the folder of the index has no influence.
  const std::string keyName = std::filesystem::path(path).filename().string();
  auto key = bigfile_detail::makeArchiveKey(package, keyName);
  if (!key) return fail(why, "package name and " + keyName + " make a key over 255 characters");
  // RC4 keeps the length, so size still bounds the text, which is parsed by range and needs no
  // terminator.
  BigFile::rc4_crypt(key->c_str(), bytes.get(), size);
  const char* text = reinterpret_cast<const char*>(bytes.get());
  std::string error;
  if (!bigfile_detail::parseIndexText(text, text + size, out, &error)) {
    return fail(why, path + " does not decipher to an index for package " + package + " (" + error + ")");
  }
  return true;
}

}  // namespace bigfile_cli
