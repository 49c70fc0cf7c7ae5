#pragma once
// Compiled layout documents keyed by the bytes they came from.
//
// The game reads a small layout file for every shot; parsing JSON costs far
// more than building the nodes, so a document is compiled once per distinct
// content. The key is the content itself (a hash and the size find the entry,
// a byte comparison confirms it), never the file name: the bytes still come
// through FileUtils on every read, so archives, search paths and files that
// change on disk all stay correct. Least recently used entries go first when
// the cache is full. Documented singleton; safe to use from any thread.

#include <cstddef>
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

  mutable std::mutex _mutex;
  Lru _entries;  // most recently used first
  std::unordered_multimap<size_t, Lru::iterator> _byHash;
  size_t _capacity = kDefaultCapacity;
};

}  // namespace ge
