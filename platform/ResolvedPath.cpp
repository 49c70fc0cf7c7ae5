#include "platform/detail/ResolvedPath.h"

#include "resources/FileUtils.h"

namespace bigfile_detail {

const std::string* ResolvedPath::resolve(std::string_view name) {
  auto* files = ge::FileUtils::getInstance();
  // Taken before the search: a change of the paths during it leaves the
  // answer marked as older, so the next call asks again.
  const uint64_t generation = files->getReadGeneration();
  if (_known && _generation == generation) return &_path;
  std::string found = files->fullPathForFilename(std::string(name));
  _known = found != name;
  if (!_known) return nullptr;
  _path = std::move(found);
  _generation = generation;
  return &_path;
}

}  // namespace bigfile_detail
