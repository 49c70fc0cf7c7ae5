// Index text as it comes out of the cipher: parsing and walking every member's
// entries must never throw, crash or read out of bounds, whatever the bytes.

#include <cstddef>
#include <cstdint>

#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  Json::Value root;
  if (!bigfile_detail::parseIndexText(text, text + size, root)) return 0;
  for (const std::string& name : root.getMemberNames()) {
    for (const bigfile_detail::IndexEntry& entry : bigfile_detail::entriesFor(root, name)) {
      (void)entry.fitsIn(size);
      (void)bigfile_detail::isSafeTarfile(entry.tarfile);
    }
  }
  return 0;
}
