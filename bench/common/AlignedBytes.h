#pragma once
// Buffers on 64-byte boundaries for the memcpy limits the benchmarks set
// beside their figures: glibc's memcpy slows down many times over when
// source and destination lie a few bytes apart modulo 4 KiB.

#include <cstdlib>
#include <cstring>
#include <memory>

struct AlignedBytes {
  explicit AlignedBytes(size_t size)
      : bytes(static_cast<unsigned char*>(std::aligned_alloc(64, (size + 63) / 64 * 64))) {
    std::memset(bytes.get(), 1, size);
  }
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char, Free> bytes;
};
