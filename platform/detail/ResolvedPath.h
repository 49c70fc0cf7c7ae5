#pragma once
// A name's place on the engine's search paths, kept for as long as the
// engine's reader says names still read as they did (its read generation).
// Asking the reader on every archive read cost a lock, a hash and a copy of
// the path, more than the rest of a read's own bookkeeping. A name the
// search does not find is looked for again each time, as the reader does,
// since the file may appear. Used under the archive-read lock.

#include <cstdint>
#include <string>
#include <string_view>

namespace bigfile_detail {

class ResolvedPath {
 public:
  // The path `name` resolves to; null when the search does not find it.
  const std::string* resolve(std::string_view name);

 private:
  std::string _path;
  uint64_t _generation = 0;
  bool _known = false;
};

}  // namespace bigfile_detail
