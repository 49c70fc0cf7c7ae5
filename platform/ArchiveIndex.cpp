// Index documents come from files anyone can replace, so every member is
// type-checked before JsonCpp's converters (which throw on a mismatch) see it.

#include "platform/detail/ArchiveIndex.h"

#include <memory>

#include "core/Log.h"

namespace bigfile_detail {
namespace {

// A missing member reads as 0, as JsonCpp's asInt would answer.
std::optional<int> intMember(const Json::Value& entry, const char* key) {
  // The const lookup yields a null value for an absent key and adds nothing, so an explicit null
  // reads the same as a missing member. The entry must already be known to be an object.
  const Json::Value& v = entry[key];
  if (v.isNull()) return 0;
  // Also refuses numbers an int cannot hold, such as 3000000000 or 1.5.
  if (!v.isInt()) return std::nullopt;
  return v.asInt();
}

std::optional<std::string> stringMember(const Json::Value& entry, const char* key) {
  const Json::Value& v = entry[key];
  if (v.isNull()) return std::string();
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

}  // namespace

bool IndexEntry::fitsIn(size_t archiveSize) const {
  // Checked before the casts, which would turn a negative number into a huge size.
  if (start < 0 || len < 0) return false;
  // Comparing with the remaining space avoids a sum that could overflow, and the first test keeps
  // the subtraction from wrapping. In 100 bytes, start 90 fits len 10 but not 11.
  return static_cast<size_t>(start) <= archiveSize && static_cast<size_t>(len) <= archiveSize - start;
}

bool parseIndexText(const char* begin, const char* end, Json::Value& out, std::string* error) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  bool ok = false;
  // JsonCpp's reader can throw as well as return false, for example on nesting beyond its stack
  // limit.
  try {
    ok = reader->parse(begin, end, &root, &errors);
  } catch (const std::exception& e) {
    errors = e.what();
  }
  if (ok && !root.isObject()) {
    ok = false;
    errors = "the document is not an object";
  }
  if (!ok) {
    if (error) *error = errors;
    return false;
  }
  // Reached only on success, so a failed parse leaves the caller's value untouched.
  out = std::move(root);
  return true;
}

std::optional<IndexEntry> toEntry(const Json::Value& entry) {
  if (!entry.isObject()) return std::nullopt;
  const auto start = intMember(entry, "start");
  const auto len = intMember(entry, "len");
  auto tarfile = stringMember(entry, "tarfile");
  auto type = stringMember(entry, "type");
  auto name = stringMember(entry, "name");
  if (!start || !len || !tarfile || !type || !name) return std::nullopt;
  IndexEntry converted;
  converted.tarfile = std::move(*tarfile);
  converted.safeTarfile = isSafeTarfile(converted.tarfile);
  converted.type = std::move(*type);
  converted.name = std::move(*name);
  converted.start = *start;
  converted.len = *len;
  return converted;
}

std::vector<IndexEntry> entriesFor(const Json::Value& root, std::string_view name) {
  if (!root.isObject()) return {};
  const Json::Value* list = root.find(name.data(), name.data() + name.size());
  if (list == nullptr) return {};
  return entriesIn(*list, name);
}

std::vector<IndexEntry> entriesIn(const Json::Value& list, std::string_view name) {
  std::vector<IndexEntry> entries;
  if (list.isNull()) return entries;
  if (!list.isArray()) {
    ge::logAt(ge::LogPriority::Error, "ARCHIVE", "entries of %.*s are not an array", static_cast<int>(name.size()),
              name.data());
    return entries;
  }
  for (Json::ArrayIndex k = 0; k < list.size(); ++k) {
    if (auto entry = toEntry(list[k])) {
      entries.push_back(std::move(*entry));
    } else {
      ge::logAt(ge::LogPriority::Warn, "ARCHIVE", "entry %u of %.*s is malformed, skipped", k,
                static_cast<int>(name.size()), name.data());
    }
  }
  return entries;
}

bool isSafeTarfile(const std::string& tarfile) {
  if (tarfile.empty() || tarfile.front() == '/') return false;
  size_t from = 0;
  while (from <= tarfile.size()) {
    const size_t slash = tarfile.find('/', from);
    const size_t to = slash == std::string::npos ? tarfile.size() : slash;
    // Compares whole path components: "a/../b" is refused, "a..b/c" is accepted.
    if (tarfile.compare(from, to - from, "..") == 0) return false;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  // C file functions would stop reading the path at a NUL.
  return tarfile.find('\0') == std::string::npos;
}

}  // namespace bigfile_detail
