#pragma once
// A byte buffer that owns its malloc'd storage, so it can be handed on to C
// APIs that free() what they are given.

#include <cstddef>
#include <cstdint>

namespace ge {

class Data {
 public:
  static const Data Null;

  Data() = default;
  Data(const Data& other);
  Data(Data&& other) noexcept;
  Data& operator=(const Data& other);
  Data& operator=(Data&& other) noexcept;
  ~Data();

  const uint8_t* getBytes() const { return _bytes; }
  size_t getSize() const { return _size; }
  bool isNull() const { return _bytes == nullptr || _size == 0; }

  // Takes over a buffer from malloc(); the previous contents are freed.
  void fastSet(uint8_t* mallocBytes, size_t size);
  // Hands the buffer to the caller (who free()s it) and leaves this empty.
  uint8_t* takeBuffer(size_t* size);
  // Copies the bytes; copying nothing empties the buffer.
  void copy(const uint8_t* bytes, size_t size);
  void clear();

  bool operator==(const Data& other) const;

 private:
  uint8_t* _bytes = nullptr;
  size_t _size = 0;
};

}  // namespace ge
