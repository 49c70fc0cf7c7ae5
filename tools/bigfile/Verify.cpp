// bigfile verify: every entry of a package inside its archive, and every stored
// file deciphering to something of its kind where the kind has a signature.

#include <filesystem>
#include <map>
#include <optional>

#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveKey.h"
#include "tools/bigfile/Cli.h"
#include "tools/bigfile/Commands.h"
#include "tools/bigfile/Sniff.h"

namespace bigfile_cli {
namespace {

using Bytes = std::vector<unsigned char>;

// Keeps each archive it reads whole in memory for as long as the set lives, so entries that share
// an archive cost one disk read.
class ArchiveSet {
 public:
  explicit ArchiveSet(std::string dir) : _dir(std::move(dir)) {}
  // Null when the archive cannot be read.
  const Bytes* get(const std::string& tarfile) {
    // A new name starts as an empty optional, and a failed read leaves it that way, so later
    // entries of that archive get null without another attempt.
    auto [it, fresh] = _archives.try_emplace(tarfile);
    if (fresh) {
      unsigned long size = 0;
      bigfile_detail::OwnedBytes bytes(BigFile::getFileData((_dir + "/" + tarfile).c_str(), "rb", &size));
      if (bytes) it->second = Bytes(bytes.get(), bytes.get() + size);
    }
    return it->second ? &*it->second : nullptr;
  }

 private:
  std::string _dir;
  std::map<std::string, std::optional<Bytes>> _archives;
};

struct Tally {
  size_t entries = 0, recognised = 0, problems = 0;
};

// Stops at the first failed check, so an entry adds at most one problem. The order matters: the
// archive name is vetted before it is joined to the folder, and the range before any bytes are
// copied.
void checkEntry(const std::string& name, const bigfile_detail::IndexEntry& entry, const std::string& package,
                ArchiveSet& archives, Tally& tally, std::ostream& out) {
  ++tally.entries;
  auto problem = [&](const std::string& what) {
    ++tally.problems;
    out << "bad: " << name << " in " << entry.tarfile << ": " << what << "\n";
  };
  if (!bigfile_detail::isSafeTarfile(entry.tarfile)) return problem("archive name leaves the package folder");
  const Bytes* archive = archives.get(entry.tarfile);
  if (archive == nullptr) return problem("archive cannot be read");
  if (!entry.fitsIn(archive->size())) return problem("range " + std::to_string(entry.start) + "+" + std::to_string(entry.len) + " lies outside the archive");
  auto key = bigfile_detail::makeArchiveKey(package, name);
  if (!key) return problem("key over 255 characters");
  // With start 100 and len 20 this copies bytes 100 to 119. It must be a copy, since rc4_crypt
  // works in place and the cached archive serves other entries too.
  Bytes stored(archive->begin() + entry.start, archive->begin() + entry.start + entry.len);
  if (!isMp3Name(name)) BigFile::rc4_crypt(key->c_str(), stored.data(), stored.size());
  switch (sniff(name, stored)) {
    case Kind::Matches: ++tally.recognised; break;
    case Kind::Mismatch: return problem("contents do not look like a " + extensionOf(name) + " file");
    // Counts as neither recognised nor a problem, so the two totals need not add up to the
    // entries.
    case Kind::Unknown: break;
  }
}

}  // namespace

int verify(const Arguments& args, std::ostream& out, std::ostream& err) {
  const std::string package = args.package.empty() ? BigFile::getFallbackPackageName() : args.package;
  const std::string dir = args.positional[0];
  Json::Value root;
  std::string why;
  if (!loadIndex(dir + "/" + BigFile::kPackageIndexName, package, root, why)) return badInput(err, why);
  ArchiveSet archives(dir);
  Tally tally;
  for (const std::string& name : root.getMemberNames()) {
    const Json::Value& listed = root[name];
    const auto entries = bigfile_detail::entriesIn(listed, name);
    // A size difference means some listed items yielded no entry. If three are listed and two come
    // back, that is one problem here, and the two are still checked below.
    if (!listed.isArray() || entries.size() != listed.size()) {
      ++tally.problems;
      out << "bad: " << name << ": malformed entries\n";
    }
    for (const auto& entry : entries) checkEntry(name, entry, package, archives, tally, out);
  }
  out << tally.entries << " entries, " << tally.recognised << " recognised by their contents, " << tally.problems
      << " problems\n";
  return tally.problems == 0 ? kOk : kFound;
}

}  // namespace bigfile_cli
