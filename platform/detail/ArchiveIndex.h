#pragma once
// Reading the archive indexes: deciphered JSON text to a document, and a
// document's entries for one name as checked plain values. Indexes come from
// outside the program, so nothing here trusts a member's type or an entry's range.

#include <json/json.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/detail/ResolvedPath.h"

namespace bigfile_detail {

struct IndexEntry {
  std::string tarfile;
  std::string type;
  std::string name;
  int start = 0;
  int len = 0;
  const char* mode() const { return type == "b" ? "rb" : "r"; }
  // True when bytes [start, start + len) lie inside an archive of archiveSize bytes.
  bool fitsIn(size_t archiveSize) const;
  // Where tarfile lies; kept by the package index's entries between reads.
  ResolvedPath archive;
  // isSafeTarfile(tarfile), decided once when the entry is converted.
  bool safeTarfile = false;
};

// Parses deciphered index text (comments allowed). The document must be an
// object; anything else is a failed load and leaves `out` untouched.
bool parseIndexText(const char* begin, const char* end, Json::Value& out, std::string* error = nullptr);

// The entries listed under `name`, in order, each converted if its members have
// usable types; malformed entries are skipped with a log line.
std::vector<IndexEntry> entriesFor(const Json::Value& root, std::string_view name);
// The same for a member value already looked up (`name` is for the log).
std::vector<IndexEntry> entriesIn(const Json::Value& list, std::string_view name);

// One entry object as plain values; empty when a member has an unusable type.
std::optional<IndexEntry> toEntry(const Json::Value& entry);

// An archive name from an index is looked up through the search paths; one that
// is absolute or climbs out with ".." could reach any file, so it is refused.
bool isSafeTarfile(const std::string& tarfile);

}  // namespace bigfile_detail
