// Loading the two indexes. Both are parsed once; a load that fails leaves the
// index null, and the next call tries again.

#include <cstdlib>

#include "core/Log.h"
#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveKey.h"
#include "platform/detail/ArchiveLock.h"
#include "resources/FileUtils.h"

using namespace bigfile_detail;

namespace {

// Deciphers an index file's bytes in place and parses them.
bool decipherIndex(const std::string& packName, const char* indexName, unsigned char* bytes, size_t size,
                   Json::Value& out) {
  auto key = makeArchiveKey(packName, indexName);
  if (!key) return false;
  BigFile::rc4_crypt(key->c_str(), bytes, size);
  std::string error;
  const char* text = reinterpret_cast<const char*>(bytes);
  if (!parseIndexText(text, text + size, out, &error)) {
    ge::logAt(ge::LogPriority::Error, "ARCHIVE", "%s does not parse: %s", indexName, error.c_str());
    return false;
  }
  return true;
}

}  // namespace

Json::Value BigFile::getConfFileRoot() {
  ArchiveReadLock lock(archiveReadMutex());
  return confRootLocked();
}

Json::Value BigFile::getFloorsConfRootData() {
  ArchiveReadLock lock(archiveReadMutex());
  return floorsRootLocked();
}

Json::Value& BigFile::confRootLocked() {
  if (confFileRoot.isNull()) loadConfFileLocked();
  return confFileRoot;
}

Json::Value& BigFile::floorsRootLocked() {
  if (floorsConfRootData.isNull()) loadFloorsConfLocked();
  return floorsConfRootData;
}

bool BigFile::loadConfFileLocked() {
  auto* files = ge::FileUtils::getInstance();
  const std::string resolved = files->fullPathForFilename(kPackageIndexName);
  if (resolved == kPackageIndexName) return false;
  ssize_t size = 0;
  // A resolved path is one the engine can find, so the archive hook leaves this read alone.
  OwnedBytes bytes(files->getFileData(resolved, "r", &size));
  if (!bytes) {
    ge::logAt(ge::LogPriority::Error, "ARCHIVE", "%s cannot be read", resolved.c_str());
    return false;
  }
  return decipherIndex(fetchPackNameLocked(), kPackageIndexName, bytes.get(), static_cast<size_t>(size),
                       confFileRoot);
}

void BigFile::loadFloorsConfLocked() {
  if (!_patchWatch.lookAgain(_writablePath, kPatchFolder)) return;  // still no patch, nothing changed
  const std::string folder = _writablePath + kPatchFolder;
  unsigned long size = 0;
  OwnedBytes bytes(getFileData((folder + kPatchIndexName).c_str(), "rb", &size));
  if (!bytes) {
    _patchWatch.foundNothing();  // no patch: the usual case
    return;
  }
  Json::Value root;
  if (!decipherIndex(fetchPackNameLocked(), kPatchIndexName, bytes.get(), size, root)) return;
  if (!bigfilefloors_buffer) {
    unsigned long archiveSize = 0;
    OwnedBytes archive(getFileData((folder + kPatchArchiveName).c_str(), "rb", &archiveSize));
    if (!archive) {
      // Its entries could not be served; the package index alone still can.
      ge::logAt(ge::LogPriority::Warn, "ARCHIVE", "patch archive %s%s cannot be read; patch index ignored",
                folder.c_str(), kPatchArchiveName);
      return;
    }
    bigfilefloors_buffer = std::move(archive);
    bigfilefloors_size = archiveSize;
  }
  floorsConfRootData = std::move(root);
}
