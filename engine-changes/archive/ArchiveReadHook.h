#pragma once
// The archive hook in the engine's file reader. With a package index on the
// search paths, a file the engine's own search cannot find is served from the
// archives instead: byte and data reads by the file's base name, property-list
// reads by the full requested name. The archives' answer is final: a name they
// lack reads as empty, without falling back to the engine's reading.

#include <string>

#include "resources/FileUtils.h"

namespace ge {

class ArchiveReadHook : public FileReadHook {
 public:
  bool readBytes(const std::string& requested, const std::string& resolved, Data& out) override;
  bool readPlist(const std::string& requested, const std::string& resolved, Data& out) override;
};

// Installs the process's one hook on FileUtils (again after FileUtils::resetForTests),
// and the audio engine's reader of MP3 sounds stored in clear.
void installArchiveReadHook();
void removeArchiveReadHook();

}  // namespace ge
