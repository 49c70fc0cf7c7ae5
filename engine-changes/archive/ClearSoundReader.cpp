/*
 * Answers a request for an MP3 by cutting its bytes out of an archive file. The index is asked
 * twice by base name, for the archive's name and for the range; the archive is then read whole
 * through the file reader and the range copied out after a bounds check. Once a request qualifies,
 * the output is emptied first and the result is true, even on failure.
 */
#include "engine-changes/archive/ClearSoundReader.h"

#include <cstdlib>
#include <memory>

#include "core/Log.h"
#include "platform/BigFile.h"
#include "resources/FileUtils.h"

namespace ge {
namespace {

// Case-sensitive; a bare ".mp3" fails because its dot is at index 0.
bool isMp3(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && name.compare(dot + 1, std::string::npos, "mp3") == 0;
}

std::string baseName(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using Text = std::unique_ptr<char, FreeText>;

// "start,len" as the offset-and-length query answers it.
bool parseRange(const char* text, long& start, long& length) {
  char* end = nullptr;
  start = std::strtol(text, &end, 10);
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  length = std::strtol(second, &end, 10);
  // "120,4096" passes; "120,", "120,40x" and negative numbers fail.
  return end != second && *end == '\0' && start >= 0 && length >= 0;
}

}  // namespace

bool readClearStoredSound(const std::string& file, Data& out) {
  if (!isMp3(file)) return false;
  FileUtils* files = FileUtils::getInstance();
  BigFile* archive = BigFile::getInstance();
  if (!archive->hasConfFile() || files->isAbsolutePath(files->fullPathForFilename(file))) return false;

  out.clear();
  const std::string name = baseName(file);
  const Text tarfile(archive->readTarNameFromConf(name.c_str()));
  const Text range(archive->getOffsetAndLen(name.c_str()));
  long start = 0, length = 0;
  if (!tarfile || !range || !parseRange(range.get(), start, length)) {
    log("ARCHIVE: no stored copy of \"%s\"", name.c_str());
    return true;
  }
  // The archive resolves to an absolute path, so this read is never diverted.
  const Data stored = files->getDataFromFile(files->fullPathForFilename(tarfile.get()));
  // Subtracting cannot wrap once the first test has passed. In 1000 bytes, start 900 fits length
  // 100 but not 101.
  if (static_cast<unsigned long>(start) > stored.getSize() ||
      static_cast<unsigned long>(length) > stored.getSize() - static_cast<unsigned long>(start)) {
    log("ARCHIVE: \"%s\" lies outside its archive \"%s\"", name.c_str(), tarfile.get());
    return true;
  }
  out.copy(stored.getBytes() + start, static_cast<size_t>(length));
  return true;
}

}  // namespace ge
