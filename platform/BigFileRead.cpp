// Reads from the archives and the read cache behind them.

#include <cstring>
#include <optional>
#include <string_view>

#include "core/Log.h"
#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveKey.h"
#include "platform/detail/ArchiveLock.h"
#include "resources/FileUtils.h"

using namespace bigfile_detail;

namespace {

// What a read of a stored file of length 0 answers: found, but nothing to cache.
unsigned char g_emptyContents[1] = {0};

// Extensions read in text mode when there is no package index.
const char* looseReadMode(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "rb";
  const std::string_view ext = name.substr(dot + 1);
  return (ext == "lua" || ext == "fnt" || ext == "plist" || ext == "json") ? "r" : "rb";
}

OwnedBytes copyOf(const unsigned char* bytes, size_t size) {
  OwnedBytes copy(allocateAligned(size));
  if (copy && size > 0) std::memcpy(copy.get(), bytes, size);
  return copy;
}

// Only the entry's bytes are read, through the engine's reader; the path is
// resolved, so the archive hook never diverts it. An entry with a negative
// place reads nothing and is then refused as lying outside.
std::optional<ge::FileRange> readEntryRange(const std::string& resolved, const IndexEntry& entry) {
  const uint64_t offset = entry.start < 0 ? 0 : static_cast<uint64_t>(entry.start);
  const size_t length = entry.start < 0 || entry.len < 0 ? 0 : static_cast<size_t>(entry.len);
  return ge::FileUtils::getInstance()->getFileRange(resolved, offset, length);
}

// The usual entry lies inside its archive: its bytes alone are read, and
// getting all of them proves it fits. Anything else (nothing at all, a short
// read, an empty or misplaced entry) is looked at again with the archive's
// size, which tells the reasons apart.
std::optional<ge::Data> readFittingEntry(const std::string& resolved, const IndexEntry& entry) {
  if (entry.start < 0 || entry.len <= 0) return std::nullopt;
  std::optional<ge::Data> bytes = ge::FileUtils::getInstance()->getFileBytes(
      resolved, static_cast<uint64_t>(entry.start), static_cast<size_t>(entry.len));
  if (!bytes || bytes->getSize() != static_cast<size_t>(entry.len)) return std::nullopt;
  return bytes;
}

OwnedBytes decipheredCopy(const unsigned char* entryBytes, const IndexEntry& entry, ArchiveKey& key) {
  OwnedBytes bytes = copyOf(entryBytes, static_cast<size_t>(entry.len));
  if (bytes) BigFile::rc4_crypt(key.c_str(), bytes.get(), static_cast<unsigned long>(entry.len));
  return bytes;
}

// The bytes just read become the cached ones, deciphered where they lie,
// when the entry is small: under a page, a later copy out of the cache costs
// the same from any block the reader hands out, and a second block and copy
// here would cost more than the copy saves. Larger entries go to a block on
// a cache line.
OwnedBytes decipheredInPlace(ge::Data& read, const IndexEntry& entry, ArchiveKey& key) {
  if (static_cast<size_t>(entry.len) >= kAlignedFromSize) return decipheredCopy(read.getBytes(), entry, key);
  size_t size = 0;
  OwnedBytes bytes(read.takeBuffer(&size));
  if (bytes) BigFile::rc4_crypt(key.c_str(), bytes.get(), static_cast<unsigned long>(size));
  return bytes;
}

}  // namespace

// One look at the cache, under one lock; an uncached name is read and cached
// without being looked up again.
unsigned char* BigFile::readDataFromConf(const char* name, long* size) {
  if (size == nullptr) return nullptr;
  *size = 0;
  if (name == nullptr) return nullptr;
  const std::string_view key(name);
  ArchiveReadLock lock(archiveReadMutex());
  const unsigned char* bytes = nullptr;
  long length = 0;
  NameRecord* record = findLocked(key);
  if (record != nullptr && record->length != 0) {
    bytes = record->bytes.get();
    length = static_cast<long>(record->length);
  } else {
    bytes = readByNameLocked(key, record, &length);
  }
  if (bytes == nullptr) return nullptr;
  OwnedBytes copy = copyOf(bytes, static_cast<size_t>(length));
  if (!copy) return nullptr;
  *size = length;
  return copy.release();
}

unsigned char* BigFile::readDataByNameForSync(const char* name, long* size) {
  return readDataByName(name, size, true);
}

unsigned char* BigFile::readDataByNameForAsync(const char* name, long* size) {
  return readDataByName(name, size, true);
}

unsigned char* BigFile::readDataByName(const char* name, long* size, bool /*sync*/) {
  if (size == nullptr) return nullptr;
  *size = 0;
  if (name == nullptr) return nullptr;
  ArchiveReadLock lock(archiveReadMutex());
  // The cache keeps its buffers const; callers of this call only read them.
  return const_cast<unsigned char*>(readByNameLocked(name, findLocked(name), size));
}

BigFile::NameRecord* BigFile::findLocked(std::string_view name) {
  const auto it = memBufferData.find(name);
  return it == memBufferData.end() ? nullptr : &it->second;
}

BigFile::NameRecord& BigFile::recordLocked(std::string_view name, NameRecord* found) {
  return found != nullptr ? *found : memBufferData.emplace(std::string(name), NameRecord{}).first->second;
}

std::vector<IndexEntry>* BigFile::packageEntriesLocked(std::string_view name, NameRecord*& record) {
  // Entries are only ever converted from a loaded index, which stays loaded.
  if (record != nullptr && record->entriesKnown) return &record->entries;
  const Json::Value& root = confRootLocked();
  if (!root.isObject()) return nullptr;  // not loaded (yet): nothing to remember
  record = &recordLocked(name, record);
  if (!record->entriesKnown) {
    record->entries = entriesFor(root, name);
    record->entriesKnown = true;
  }
  return &record->entries;
}

// Synchronous and asynchronous reads take the same way: only the entry's range.
const unsigned char* BigFile::readByNameLocked(std::string_view name, NameRecord* record, long* size) {
  *size = 0;
  if (!hasConfFile()) return readLooseLocked(name, record, size);
  const Json::Value& floors = floorsRootLocked();
  const Json::Value* patch = floors.isObject() ? floors.find(name.data(), name.data() + name.size()) : nullptr;
  return (patch != nullptr && !patch->isNull()) ? readPatchEntriesLocked(name, record, *patch, size)
                                                : readPackageEntriesLocked(name, record, size);
}

unsigned char* BigFile::getFileDataForAsync(const char* path, const char* mode, long* size) {
  if (size == nullptr) return nullptr;
  ssize_t length = 0;
  unsigned char* bytes = ge::FileUtils::getInstance()->getFileData(path ? path : "", mode ? mode : "rb", &length);
  *size = bytes ? static_cast<long>(length) : 0;
  return bytes;
}

// Patch entries name the archive they were joined into; the patch archive in
// memory is the only one they can be in.
const unsigned char* BigFile::readPatchEntriesLocked(std::string_view name, NameRecord* record,
                                                     const Json::Value& list, long* size) {
  auto key = makeArchiveKey(fetchPackNameLocked(), name);
  if (!key) return nullptr;
  for (const IndexEntry& entry : entriesIn(list, name)) {
    if (!entry.fitsIn(bigfilefloors_size)) {
      ge::logAt(ge::LogPriority::Warn, "ARCHIVE",
                "patch entry of %.*s (%d+%d) lies outside the patch archive, skipped", static_cast<int>(name.size()),
                name.data(), entry.start, entry.len);
      continue;
    }
    OwnedBytes bytes = decipheredCopy(bigfilefloors_buffer.get() + entry.start, entry, *key);
    if (!bytes) return nullptr;
    return storeLocked(name, record, std::move(bytes), entry.len, size);
  }
  return nullptr;
}

const unsigned char* BigFile::readPackageEntriesLocked(std::string_view name, NameRecord* record, long* size) {
  std::vector<IndexEntry>* listed = packageEntriesLocked(name, record);
  if (listed == nullptr || listed->empty()) return nullptr;
  std::vector<IndexEntry>& entries = *listed;
  auto key = makeArchiveKey(fetchPackNameLocked(), name);
  if (!key) return nullptr;
  const int nameLength = static_cast<int>(name.size());
  for (IndexEntry& entry : entries) {
    if (!entry.safeTarfile) {
      ge::logAt(ge::LogPriority::Warn, "ARCHIVE", "archive name %s of %.*s refused", entry.tarfile.c_str(),
                nameLength, name.data());
      continue;
    }
    const std::string* found = entry.archive.resolve(entry.tarfile);
    if (found == nullptr) continue;  // not shipped: try the next location
    const std::string& resolved = *found;
    if (std::optional<ge::Data> fitting = readFittingEntry(resolved, entry)) {
      OwnedBytes bytes = decipheredInPlace(*fitting, entry, *key);
      if (!bytes) return nullptr;
      return storeLocked(name, record, std::move(bytes), entry.len, size);
    }
    // An empty archive reads as unreadable, as a whole-file read of it does.
    const std::optional<ge::FileRange> range = readEntryRange(resolved, entry);
    if (!range || range->fileSize == 0) {
      ge::logAt(ge::LogPriority::Warn, "ARCHIVE", "archive %s cannot be read, skipped", resolved.c_str());
      continue;
    }
    if (!entry.fitsIn(static_cast<size_t>(range->fileSize)) ||
        range->bytes.getSize() != static_cast<size_t>(entry.len)) {
      ge::logAt(ge::LogPriority::Warn, "ARCHIVE", "entry of %.*s (%d+%d) lies outside %s, skipped", nameLength,
                name.data(), entry.start, entry.len, entry.tarfile.c_str());
      continue;
    }
    OwnedBytes bytes = decipheredCopy(range->bytes.getBytes(), entry, *key);
    if (!bytes) return nullptr;
    return storeLocked(name, record, std::move(bytes), entry.len, size);
  }
  return nullptr;
}

const unsigned char* BigFile::readLooseLocked(std::string_view name, NameRecord* record, long* size) {
  auto* files = ge::FileUtils::getInstance();
  long length = 0;
  OwnedBytes read(
      getFileDataForAsync(files->fullPathForFilename(std::string(name)).c_str(), looseReadMode(name), &length));
  if (!read) return nullptr;
  // Re-homed on an aligned block so that every later copy out of the cache is fast.
  OwnedBytes bytes = copyOf(read.get(), static_cast<size_t>(length));
  if (!bytes) return nullptr;
  return storeLocked(name, record, std::move(bytes), length, size);
}

// A name read twice (two preload requests) keeps its first buffer, which an
// earlier caller of readDataByName may still be looking at.
const unsigned char* BigFile::storeLocked(std::string_view name, NameRecord* record, OwnedBytes bytes, long length,
                                         long* size) {
  *size = length;
  if (length == 0) return g_emptyContents;
  NameRecord& kept = recordLocked(name, record);
  if (kept.length == 0) {
    kept.bytes = std::move(bytes);
    kept.length = static_cast<unsigned long>(length);
  }
  *size = static_cast<long>(kept.length);
  return kept.bytes.get();
}

namespace {

const bigfile_detail::IndexEntry* firstPresent(const std::vector<IndexEntry>& entries) {
  auto* files = ge::FileUtils::getInstance();
  for (const IndexEntry& entry : entries) {
    if (entry.safeTarfile && files->fullPathForFilename(entry.tarfile) != entry.tarfile) return &entry;
  }
  return nullptr;
}

}  // namespace

char* BigFile::readTarNameFromConf(const char* name) {
  if (name == nullptr) return nullptr;
  ArchiveReadLock lock(archiveReadMutex());
  NameRecord* record = findLocked(name);
  const std::vector<IndexEntry>* entries = packageEntriesLocked(name, record);
  const IndexEntry* entry = entries ? firstPresent(*entries) : nullptr;
  return entry ? strdup(entry->tarfile.c_str()) : nullptr;
}

char* BigFile::getOffsetAndLen(const char* name) {
  if (name == nullptr) return nullptr;
  ArchiveReadLock lock(archiveReadMutex());
  NameRecord* record = findLocked(name);
  const std::vector<IndexEntry>* entries = packageEntriesLocked(name, record);
  const IndexEntry* entry = entries ? firstPresent(*entries) : nullptr;
  if (entry == nullptr) return nullptr;
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", entry->start, entry->len);
  return strdup(text);
}
