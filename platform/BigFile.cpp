// The singleton, its process-wide state and the package name.

#include "platform/BigFile.h"

#include "core/Log.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveLock.h"
#include "platform/detail/AppSide.h"
#include "resources/FileUtils.h"

using namespace bigfile_detail;

BigFile* BigFile::s_sharedBigFile = nullptr;
Json::Value BigFile::confFileRoot;
Json::Value BigFile::floorsConfRootData;
OwnedBytes BigFile::bigfilefloors_buffer;
size_t BigFile::bigfilefloors_size = 0;
std::string BigFile::_packname;
std::string BigFile::_fallbackPackname = BigFile::kDefaultFallbackPackageName;
std::string BigFile::_writablePath;
ByName<BigFile::NameRecord> BigFile::memBufferData;

namespace bigfile_detail {
// The mutex is built on first use, so it is ready even for callers that run during static
// initialisation. Being recursive, it lets a thread that holds it call another locking method.
std::recursive_mutex& archiveReadMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}
}  // namespace bigfile_detail

BigFile* BigFile::getInstance() {
  if (s_sharedBigFile == nullptr) {
    // The pointer is set before the loading calls below, so a getInstance call made from within
    // them finds this object instead of building a second one.
    s_sharedBigFile = new BigFile();
    _writablePath = ge::FileUtils::getInstance()->getWritablePath();
    s_sharedBigFile->getPackName();
    s_sharedBigFile->getFloorsConfRootData();
  }
  return s_sharedBigFile;
}

bool BigFile::hasConfFile() {
  // Every hooked read of any thread asks this, so it takes no lock: a place
  // found stays what the engine's reader answers until its generation moves.
  auto* files = ge::FileUtils::getInstance();
  const uint64_t generation = files->getReadGeneration();
  if (_packageIndexFoundIn.load(std::memory_order_relaxed) == generation) return true;
  if (!files->isOnSearchPaths(kPackageIndexName)) return false;
  _packageIndexFoundIn.store(generation, std::memory_order_relaxed);
  return true;
}

std::string BigFile::getPackName() {
  ArchiveReadLock lock(archiveReadMutex());
  return fetchPackNameLocked();
}

const std::string& BigFile::fetchPackNameLocked() {
  if (!_packname.empty()) return _packname;
  if (auto fromJava = packageNameFromApp()) {
    _packname = std::move(*fromJava);
    ge::log("packname is :%s", _packname.c_str());
  } else {
    _packname = _fallbackPackname;
  }
  return _packname;
}

void BigFile::setPackName(const std::string& name) {
  ArchiveReadLock lock(archiveReadMutex());
  // Setting an empty name makes the next getPackName look it up again.
  _packname = name;
}

void BigFile::setFallbackPackageName(const std::string& name) {
  ArchiveReadLock lock(archiveReadMutex());
  // An empty name restores the default.
  _fallbackPackname = name.empty() ? std::string(kDefaultFallbackPackageName) : name;
}

std::string BigFile::getFallbackPackageName() {
  ArchiveReadLock lock(archiveReadMutex());
  return _fallbackPackname;
}

unsigned long BigFile::CachedLengths::operator[](std::string_view name) const {
  const auto it = memBufferData.find(name);
  return it == memBufferData.end() ? 0 : it->second.length;
}

unsigned long BigFile::cachedLength(const std::string& name) {
  ArchiveReadLock lock(archiveReadMutex());
  return memBufferSize[name];
}

// The converted entries belong to the index, which stays loaded.
void BigFile::clearReadCacheForTests() {
  ArchiveReadLock lock(archiveReadMutex());
  for (auto& [name, record] : memBufferData) {
    record.bytes.reset();
    record.length = 0;
  }
}

void BigFile::resetForTests() {
  shutdownAsyncLoading();
  ArchiveReadLock lock(archiveReadMutex());
  if (s_sharedBigFile != nullptr) {
    s_sharedBigFile->release();
    s_sharedBigFile = nullptr;
  }
  confFileRoot = Json::Value();
  floorsConfRootData = Json::Value();
  bigfilefloors_buffer.reset();
  bigfilefloors_size = 0;
  _packname.clear();
  _fallbackPackname = kDefaultFallbackPackageName;
  _writablePath.clear();
  memBufferData.clear();
}
