// Whole-file reads with the standard file functions.

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/BigFile.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

unsigned char* BigFile::getFileData(const char* path, const char* mode, unsigned long* size) {
  // Cleared before the arguments are checked, so that a failed call given a size pointer leaves 0
  // there.
  if (size != nullptr) *size = 0;
  if (path == nullptr || mode == nullptr || size == nullptr) return nullptr;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, mode));
  if (!file) return nullptr;
  // A folder opens too, and its "length" can be anything.
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
  // The end position is the length; ftell gives -1 on failure, which the cast to size_t below
  // would turn into a huge allocation.
  const long length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
  bigfile_detail::OwnedBytes bytes(bigfile_detail::allocateAligned(static_cast<size_t>(length)));
  if (!bytes) return nullptr;
  // A short count without an error is accepted: if 100 bytes were measured and 60 read, *size is
  // 60.
  const size_t read = std::fread(bytes.get(), 1, static_cast<size_t>(length), file.get());
  if (std::ferror(file.get())) return nullptr;
  *size = read;
  return bytes.release();
}
