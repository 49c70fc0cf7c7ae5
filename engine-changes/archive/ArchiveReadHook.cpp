/*
 * Decides, for reads the engine's file reader offers, whether the package archives answer them.
 * Both hook methods first rule out a missing index and an absolute path, then let one shared
 * helper fill the output; false hands the read back to the engine. Installing sets two
 * process-wide callbacks together, this hook and the clear-sound reader, and removal clears both.
 */
#include "engine-changes/archive/ArchiveReadHook.h"

#include <cstdlib>

#include "engine-changes/archive/ClearSoundReader.h"
#include "platform/BigFile.h"
#include "resources/AudioEngine.h"

namespace ge {
namespace {

// "sound/a/b.dat" becomes "b.dat"; a name without a slash is returned unchanged.
std::string baseName(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void answerFromArchives(const std::string& lookupName, Data& out) {
  long size = 0;
  unsigned char* bytes = BigFile::getInstance()->readDataFromConf(lookupName.c_str(), &size);
  if (bytes != nullptr && size > 0) {
    out.fastSet(bytes, static_cast<size_t>(size));
  } else {
    // Reached with a null answer, which free accepts, or with a buffer of size 0, which would leak
    // otherwise.
    std::free(bytes);
    out.clear();
  }
}

ArchiveReadHook g_hook;

}  // namespace

bool ArchiveReadHook::readBytes(const std::string& requested, const std::string& resolved, Data& out) {
  BigFile* archive = BigFile::getInstance();
  if (!archive->hasConfFile() || FileUtils::getInstance()->isAbsolutePath(resolved)) return false;
  answerFromArchives(baseName(requested), out);
  return true;
}

// "Resolved equals requested" is how the search says "not found", except for an
// absolute path, which resolves to itself when it exists: that one is read as is.
bool ArchiveReadHook::readPlist(const std::string& requested, const std::string& resolved, Data& out) {
  BigFile* archive = BigFile::getInstance();
  if (!archive->hasConfFile() || resolved != requested || FileUtils::getInstance()->isAbsolutePath(resolved)) {
    return false;
  }
  answerFromArchives(requested, out);
  return true;
}

void installArchiveReadHook() {
  FileUtils::getInstance()->setReadHook(&g_hook);
  AudioEngine::setSourceReader(readClearStoredSound);
}

void removeArchiveReadHook() {
  FileUtils::getInstance()->setReadHook(nullptr);
  AudioEngine::setSourceReader({});
}

}  // namespace ge
