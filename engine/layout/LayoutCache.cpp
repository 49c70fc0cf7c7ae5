/*
 * Hands out compiled layouts by content, sharing one read-only document among readers. A list
 * holds the entries in order of use and a multimap leads from a hash to list positions; both
 * change together under one mutex, while compiling runs outside it. The lookup is therefore
 * repeated before a new entry goes in.
 */
#include "layout/LayoutCache.h"

#include <functional>

namespace ge {
namespace {

size_t keyOf(std::string_view bytes) {
  return std::hash<std::string_view>{}(bytes) ^ (bytes.size() * 0x9e3779b97f4a7c15ull);
}

}  // namespace

LayoutCache& LayoutCache::getInstance() {
  static LayoutCache cache;
  return cache;
}

std::shared_ptr<const LayoutDocument> LayoutCache::getDocument(std::string_view bytes, const std::string& file) {
  const size_t key = keyOf(bytes);
  {
    std::lock_guard lock(_mutex);
    auto [first, last] = _byHash.equal_range(key);
    for (auto it = first; it != last; ++it) {
      if (it->second->bytes == bytes) {
        // Splicing moves the entry to the front without invalidating its iterator, so the hash
        // index needs no update.
        _entries.splice(_entries.begin(), _entries, it->second);
        return it->second->document;
      }
    }
  }
  // Compiled outside the lock: a slow parse must not hold up other readers.
  std::shared_ptr<const LayoutDocument> document = compileLayoutDocument(bytes, file);
  if (!document) return nullptr;
  std::lock_guard lock(_mutex);
  auto [first, last] = _byHash.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second->bytes == bytes) return it->second->document;  // another thread was first
  }
  _entries.push_front(Entry{std::string(bytes), document});
  _byHash.emplace(key, _entries.begin());
  trim();
  return document;
}

void LayoutCache::clear() {
  std::lock_guard lock(_mutex);
  _byHash.clear();
  _entries.clear();
}

size_t LayoutCache::size() const {
  std::lock_guard lock(_mutex);
  return _entries.size();
}

void LayoutCache::setCapacity(size_t capacity) {
  std::lock_guard lock(_mutex);
  _capacity = capacity;
  trim();
}

size_t LayoutCache::getCapacity() const {
  std::lock_guard lock(_mutex);
  return _capacity;
}

// The caller holds the mutex. The index entry goes first, since its key is recomputed from bytes
// that pop_back destroys; comparing iterators picks the right one when hashes collide.
void LayoutCache::trim() {
  while (_entries.size() > _capacity) {
    auto last = std::prev(_entries.end());
    auto [first, end] = _byHash.equal_range(keyOf(last->bytes));
    for (auto it = first; it != end; ++it) {
      if (it->second == last) {
        _byHash.erase(it);
        break;
      }
    }
    _entries.pop_back();
  }
}

}  // namespace ge
