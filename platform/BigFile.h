#pragma once
// The archive reader: packed asset files, their enciphered indexes, the read
// cache behind the engine's file reader, background preloading and the writer
// that appends files to an archive.
//
// Archive file: stored files back to back, no header. Index file: enciphered
// JSON object, member name = a file's base name, value = array of entries
// {"tarfile", "start", "len", "type", "name", "tmpname"}. Every index and every
// stored file but MP3 sounds is enciphered with rc4_crypt under the key
// package name + file name.
//
// Threads: every archive read (the reads, their cache look-ups and the lazy
// index loads) holds one archive-read lock, so the preload worker and the main
// thread can read at the same time. Preload requests and reports are main-thread
// only.

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Ref.h"
#include "platform/detail/AlignedBuffer.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/NameHash.h"
#include "platform/detail/PatchWatch.h"

// The preload callback: a member function of the target, given the file name.
using BigFileSelector = void (ge::Ref::*)(ge::Ref*);

// The engine object a preload callback receives: the name that was loaded.
class BigFileName : public ge::Ref {
 public:
  explicit BigFileName(std::string name) : _name(std::move(name)) {}
  const std::string& getString() const { return _name; }

 private:
  std::string _name;
};

class BigFile : private ge::Ref {
 public:
  // Used as the package name when the Java side cannot tell it.
  static constexpr const char* kDefaultFallbackPackageName = "com.pelko.kitra";
  static constexpr const char* kPackageIndexName = "filesconf.json";
  static constexpr const char* kPatchIndexName = "floorsconf.json";
  static constexpr const char* kPatchFolder = "floor_tmp/";
  static constexpr const char* kPatchArchiveName = "bigfilefloors.lua";

  static BigFile* getInstance();

  // --- indexes and cipher ---------------------------------------------------
  // True when the engine's search finds the package index (asked afresh each
  // call; a place found is kept while the engine's search paths stay).
  bool hasConfFile();
  // Copies of the parsed indexes; null while they cannot be loaded.
  Json::Value getConfFileRoot();
  Json::Value getFloorsConfRootData();
  // Asked once from the engine's Java renderer class, then fixed.
  std::string getPackName();
  // Enciphers or deciphers in place; the same call does both.
  static void rc4_crypt(const char* key, unsigned char* data, unsigned long length);

  // --- reads ----------------------------------------------------------------
  // A copy of name's contents for the caller to free(); null (size 0) when no
  // archive holds it. Served from the read cache after the first read.
  unsigned char* readDataFromConf(const char* name, long* size);
  // Read, decipher and cache name; the result belongs to the cache.
  unsigned char* readDataByNameForSync(const char* name, long* size);
  unsigned char* readDataByNameForAsync(const char* name, long* size);
  unsigned char* readDataByName(const char* name, long* size, bool sync);
  // A whole file through the engine's reader (the caller frees it).
  unsigned char* getFileDataForAsync(const char* path, const char* mode, long* size);
  // Where name's first present package entry lies: its "tarfile", or "start,len".
  // strdup'd texts (free them); null when no present archive holds name.
  char* readTarNameFromConf(const char* name);
  char* getOffsetAndLen(const char* name);

  // --- preloading (main thread) ---------------------------------------------
  void loadAllDataToMemForAsync();
  // Reads name on the worker; then, on a later frame, calls target->*selector.
  void loadDataToMemForAsync(std::string name, ge::Ref* target, BigFileSelector selector);
  void loadDataToMemAsyncCallBack(float dt);
  void count(ge::Ref* target);
  int getPendingPreloadCount() const { return _pendingPreloadCount; }
  // Loads the worker has finished that the main thread has not been told of yet.
  static size_t getFinishedPreloadCount();
  // Lets the worker finish what was requested, stops it and drops reports not
  // yet delivered. Main thread; for the host at exit and for tests.
  static void shutdownAsyncLoading();

  // --- writing ----------------------------------------------------------------
  // Appends source to archive (enciphered unless it is an MP3) and lists it in
  // indexFolder/floorsconf.json. On failure archive and index stay exactly as
  // they were, false is returned and `error` (when given) says why.
  bool doJoinFile(const std::string& source, const std::string& archive, const std::string& type,
                  const std::string& tmpname, const std::string& indexFolder, std::string* error = nullptr);
  // The whole file at path opened in mode; null (and *size 0) when it cannot be read.
  static unsigned char* getFileData(const char* path, const char* mode, unsigned long* size);

  // --- set-up for tools and tests --------------------------------------------
  // Fixes the package name without asking Java (tools take it on the command line).
  static void setPackName(const std::string& name);
  static void setFallbackPackageName(const std::string& name);
  static std::string getFallbackPackageName();
  // The read cache's length for name; 0 when it is not cached.
  static unsigned long cachedLength(const std::string& name);
  static void clearReadCacheForTests();
  // Stops preloading and forgets everything: indexes, cache, package name, singleton.
  static void resetForTests();

 private:
  BigFile() = default;
  ~BigFile() override = default;

  const std::string& fetchPackNameLocked();
  Json::Value& confRootLocked();
  Json::Value& floorsRootLocked();
  bool loadConfFileLocked();
  void loadFloorsConfLocked();
  // What is kept under a name asked for: its package-index entries,
  // converted at its first read (a loaded index does not change, and
  // converting the JSON again cost more than the read's own system calls),
  // and the read cache's copy of its contents. One record, so a read looks
  // the name up once.
  struct NameRecord {
    bool entriesKnown = false;
    std::vector<bigfile_detail::IndexEntry> entries;
    bigfile_detail::OwnedBytes bytes;
    unsigned long length = 0;  // 0: not cached (an empty file never is)
  };
  NameRecord* findLocked(std::string_view name);
  NameRecord& recordLocked(std::string_view name, NameRecord* found);
  // The package index's entries for name; none while the index cannot be loaded.
  std::vector<bigfile_detail::IndexEntry>* packageEntriesLocked(std::string_view name, NameRecord*& record);

  // `record` is name's, or null when it has none yet.
  const unsigned char* readByNameLocked(std::string_view name, NameRecord* record, long* size);
  const unsigned char* readPackageEntriesLocked(std::string_view name, NameRecord* record, long* size);
  const unsigned char* readPatchEntriesLocked(std::string_view name, NameRecord* record, const Json::Value& list,
                                              long* size);
  const unsigned char* readLooseLocked(std::string_view name, NameRecord* record, long* size);
  const unsigned char* storeLocked(std::string_view name, NameRecord* record, bigfile_detail::OwnedBytes bytes,
                                   long length, long* size);

  int _pendingPreloadCount = 0;
  bigfile_detail::PatchWatch _patchWatch;
  // The engine reader's read generation in which the package index was last
  // found on the search paths; none at first.
  std::atomic<uint64_t> _packageIndexFoundIn = UINT64_MAX;

  static BigFile* s_sharedBigFile;
  static Json::Value confFileRoot;
  static Json::Value floorsConfRootData;
  static bigfile_detail::OwnedBytes bigfilefloors_buffer;
  static size_t bigfilefloors_size;
  static std::string _packname;
  static std::string _fallbackPackname;
  static std::string _writablePath;
  // The read cache, keyed by the name asked for. A name's record holds its
  // deciphered contents with their length, and its converted entries, so a
  // read finds all of it with one look-up.
  static bigfile_detail::ByName<NameRecord> memBufferData;
  // The read cache's lengths by name, read through memBufferData rather than
  // kept in a second map that every read would look up again. A missing
  // name reads as 0: not loaded yet.
  struct CachedLengths {
    unsigned long operator[](std::string_view name) const;
  };
  static constexpr CachedLengths memBufferSize{};
};
