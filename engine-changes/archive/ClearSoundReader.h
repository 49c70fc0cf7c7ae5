#pragma once
// MP3 sounds are stored in the archives in clear, so that a player that reads
// them straight from an archive at their offset needs no cipher; the file
// reader's archive hook deciphers every entry and would turn them into noise.
// The phone's Java side reads them by archive name, offset and length; this is
// the same path for the engine's own audio.

#include <string>

#include "resources/Data.h"

namespace ge {

// For a ".mp3" name that the engine's search cannot find while a package index
// exists: the stored bytes of its first entry whose archive is present, read
// by the archive's name, start and length, not deciphered. Returns false
// (nothing answered) for any other name or without an index; an entry that is
// missing or lies outside its archive answers an empty result.
bool readClearStoredSound(const std::string& file, Data& out);

}  // namespace ge
