/*
 * Manages one malloc'd buffer and its length: copies allocate their own storage, while moves and
 * takeBuffer leave the source null with size 0, so no buffer is freed twice.
 */
#include "resources/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace ge {

const Data Data::Null;

Data::Data(const Data& other) { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0)) {}

Data& Data::operator=(const Data& other) {
  if (this != &other) copy(other._bytes, other._size);
  return *this;
}

Data& Data::operator=(Data&& other) noexcept {
  if (this == &other) return *this;
  clear();
  _bytes = std::exchange(other._bytes, nullptr);
  _size = std::exchange(other._size, 0);
  return *this;
}

Data::~Data() { clear(); }

void Data::fastSet(uint8_t* mallocBytes, size_t size) {
  // Passing the buffer already held only updates the length; going on to clear() would free the
  // very memory being stored.
  if (mallocBytes == _bytes) {
    _size = mallocBytes ? size : 0;
    return;
  }
  clear();
  _bytes = mallocBytes;
  _size = mallocBytes ? size : 0;
}

uint8_t* Data::takeBuffer(size_t* size) {
  if (size) *size = _size;
  _size = 0;
  return std::exchange(_bytes, nullptr);
}

void Data::copy(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) {
    clear();
    return;
  }
  // The copy is filled before fastSet frees the old buffer, so `bytes` may point into this
  // object's own storage.
  auto* fresh = static_cast<uint8_t*>(std::malloc(size));
  if (fresh == nullptr) {
    clear();
    return;
  }
  std::memcpy(fresh, bytes, size);
  fastSet(fresh, size);
}

void Data::clear() {
  std::free(_bytes);
  _bytes = nullptr;
  _size = 0;
}

bool Data::operator==(const Data& other) const {
  if (_size != other._size) return false;
  // Empty buffers compare equal without handing memcmp a null pointer.
  return _size == 0 || std::memcmp(_bytes, other._bytes, _size) == 0;
}

}  // namespace ge
