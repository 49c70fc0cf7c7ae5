#pragma once
// Whether the patch index is worth looking for again. While there is no
// patch, every uncached read asks, so that a patch written meanwhile is
// served by the next read; where the platform can watch the writable folder
// and its patch folder, an index found absent is looked for again only
// after something changed in them, and asking costs one look at the watch
// instead of a failed open down the whole path. Where it cannot, every ask
// says yes. Used under the archive-read lock.

#include <memory>
#include <string>

namespace bigfile_detail {

class PatchWatch {
 public:
  PatchWatch();
  ~PatchWatch();
  PatchWatch(const PatchWatch&) = delete;
  PatchWatch& operator=(const PatchWatch&) = delete;

  // The patch folder is `patchFolderName` in `writableFolder` (which ends in
  // a separator). False only when the index was last found absent and
  // nothing has changed in either folder since.
  bool lookAgain(const std::string& writableFolder, const char* patchFolderName);
  // The look that `lookAgain` allowed found no index.
  void foundNothing();

 private:
  struct Folders;  // the platform's watch on them
  std::unique_ptr<Folders> _folders;
};

}  // namespace bigfile_detail
