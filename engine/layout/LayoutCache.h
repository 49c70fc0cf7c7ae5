#pragma once
// Compiled layout documents: the one place layouts are kept between reads.
//
// Parsing JSON costs far more than building the nodes, so a document is
// compiled once per distinct content: a hash and the size find the entry, a
// byte comparison confirms it. A file is read through FileUtils on every
// read, so archives, search paths and files that change on disk all stay
// correct.
//
// The game reads a small layout file for every shot, and reading it costs
// more than the build; such a layout may be kept by its file's name. It is
// then read once while the file reader's generation holds (new search paths
// or another read hook read it afresh), on the file reader's own terms:
// files on the search paths do not change meanwhile.
//
// Least recently used documents go first when the cache is full. Documented
// singleton; safe to use from any thread.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "layout/LayoutDocument.h"

namespace ge {

class LayoutCache {
 public:
  static constexpr size_t kDefaultCapacity = 128;

  static LayoutCache& getInstance();

  // The compiled document for these bytes, compiling them on a miss. Bad
  // bytes give null (logged with `file`) and are not remembered.
  std::shared_ptr<const LayoutDocument> getDocument(std::string_view bytes, const std::string& file);
  // The compiled document of the file `file` names, read now; null (logged)
  // when it cannot be read or compiled.
  std::shared_ptr<const LayoutDocument> getDocumentForFile(const std::string& file);
  // The same, read only when the file reader's generation changed since the
  // last good read of `file` through here.
  std::shared_ptr<const LayoutDocument> getKeptDocumentForFile(const std::string& file);

  void clear();
  size_t size() const;
  // Dropping below the current size evicts the oldest entries.
  void setCapacity(size_t capacity);
  size_t getCapacity() const;

 private:
  struct Entry {
    std::string bytes;
    std::shared_ptr<const LayoutDocument> document;
  };
  using Lru = std::list<Entry>;
  LayoutCache() = default;
  void trim();
  void forgetFilesOf(const LayoutDocument* document);

  mutable std::mutex _mutex;
  Lru _entries;  // most recently used first
  std::unordered_multimap<size_t, Lru::iterator> _byHash;
  size_t _capacity = kDefaultCapacity;
  // What each kept file's name read as, valid for one generation of the file reader.
  std::unordered_map<std::string, std::shared_ptr<const LayoutDocument>> _byFile;
  uint64_t _filesGeneration = 0;
};

}  // namespace ge
