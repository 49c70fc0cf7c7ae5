/*
 * Keeps compiled layout documents in a recency list, found through a hash index of their source
 * bytes, with a second map from file names to documents. A lookup by file name reads the bytes and
 * goes on to the lookup by content, so two files with the same bytes share one document. One mutex
 * guards the list and both maps, and it is released while a file is read or compiled. Each list
 * entry has exactly one index entry pointing at it, so the two have to be changed together.
 */
#include "layout/LayoutCache.h"

#include <functional>

#include "core/Log.h"
#include "resources/FileUtils.h"

namespace ge {
namespace {

// Different contents may share a key, which is why the index is a multimap and its users compare
// the bytes as well.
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
        // Splicing relinks the list node without moving it, so the iterator held in the index
        // stays valid.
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

std::shared_ptr<const LayoutDocument> LayoutCache::getDocumentForFile(const std::string& file) {
  const Data data = FileUtils::getInstance()->getDataFromFile(file);
  if (data.isNull()) {
    logLayoutError(file, "(document)", "the file cannot be read");
    return nullptr;
  }
  return getDocument(std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), file);
}

std::shared_ptr<const LayoutDocument> LayoutCache::getKeptDocumentForFile(const std::string& file) {
  // Taken before the file is read, so that a change during the read shows up in the comparison
  // further down.
  const uint64_t generation = FileUtils::getInstance()->getReadGeneration();
  {
    std::lock_guard lock(_mutex);
    if (generation != _filesGeneration) {
      _byFile.clear();
      _filesGeneration = generation;
    }
    if (auto it = _byFile.find(file); it != _byFile.end()) return it->second;
  }
  std::shared_ptr<const LayoutDocument> document = getDocumentForFile(file);
  if (!document) return nullptr;
  std::lock_guard lock(_mutex);
  // Bytes read under search paths that changed meanwhile may not be what the name reads as now.
  if (generation == _filesGeneration) _byFile.insert_or_assign(file, document);
  return document;
}

void LayoutCache::clear() {
  std::lock_guard lock(_mutex);
  _byHash.clear();
  _entries.clear();
  _byFile.clear();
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

void LayoutCache::trim() {
  while (_entries.size() > _capacity) {
    auto last = std::prev(_entries.end());
    // The index entry goes first: finding it needs the bytes and the iterator of the list entry,
    // and both end with pop_back().
    auto [first, end] = _byHash.equal_range(keyOf(last->bytes));
    for (auto it = first; it != end; ++it) {
      if (it->second == last) {
        _byHash.erase(it);
        break;
      }
    }
    forgetFilesOf(last->document.get());
    _entries.pop_back();
  }
}

// An evicted document is not kept alive through a file name either.
void LayoutCache::forgetFilesOf(const LayoutDocument* document) {
  std::erase_if(_byFile, [document](const auto& entry) { return entry.second.get() == document; });
}

}  // namespace ge
