// bigfile pack: a folder of loose assets to archives and a package index.
//
// Files are listed under their base names (the engine's byte reads look them
// up so); property lists also under their full relative paths, since the
// engine's property-list reads ask for those. Archives are split by top folder
// and kept near kArchiveTarget bytes: an uncached read loads a whole archive.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/PackageWriter.h"
#include "tools/bigfile/Cli.h"
#include "tools/bigfile/Commands.h"

namespace fs = std::filesystem;

namespace bigfile_cli {
namespace {

constexpr size_t kArchiveTarget = 1 << 20;

std::vector<unsigned char> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string groupOf(const std::string& relative) {
  const size_t slash = relative.find('/');
  std::string group = slash == std::string::npos ? "root" : relative.substr(0, slash);
  for (char& c : group) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  }
  return group;
}

// Which archive of its group a file goes to, opening a new one when the current is full.
class Splitter {
 public:
  std::string archiveFor(const std::string& group, size_t size) {
    auto& [index, used] = _groups[group];
    if (used > 0 && used + size > kArchiveTarget) {
      ++index;
      used = 0;
    }
    used += size;
    return group + "_" + std::to_string(index) + ".pak";
  }
  size_t archiveCount() const {
    size_t n = 0;
    for (const auto& [group, state] : _groups) n += state.first + 1;
    return n;
  }

 private:
  std::map<std::string, std::pair<size_t, size_t>> _groups;  // group -> (archive index, bytes in it)
};

struct Source {
  std::string relative;
  std::string base;
  fs::path path;
};

bool collect(const fs::path& dir, std::vector<Source>& sources, std::string& why) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const std::string relative = it->path().lexically_relative(dir).generic_string();
    sources.push_back({relative, it->path().filename().string(), it->path()});
  }
  if (ec) return fail(why, "cannot read " + dir.string() + ": " + ec.message());
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.relative < b.relative; });
  return true;
}

// An output folder is replaced only when it holds nothing but an earlier pack.
bool isReplaceable(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  if (!fs::is_directory(dir, ec)) return false;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || (name != "filesconf.json" && entry.path().extension() != ".pak")) return false;
  }
  return !ec;
}

bool addAll(const std::vector<Source>& sources, PackageWriter& writer, std::string& why) {
  Splitter splitter;
  std::map<std::string, std::pair<std::string, std::vector<unsigned char>>> byBase;  // base -> (relative, bytes)
  for (const Source& source : sources) {
    std::vector<unsigned char> bytes = readAll(source.path);
    const auto [seen, fresh] = byBase.try_emplace(source.base, source.relative, bytes);
    if (!fresh) {
      if (seen->second.second != bytes) {
        return fail(why, source.relative + " and " + seen->second.first + " share the name " + source.base +
                     " but differ; the archives find files by base name");
      }
      continue;  // the same bytes under the same name: the first copy serves both
    }
    const bool plist = source.relative != source.base && fs::path(source.base).extension() == ".plist";
    const std::string group = groupOf(source.relative);
    if (plist) {
      const std::string archive = splitter.archiveFor(group, bytes.size());
      if (!writer.add(source.relative, archive, bytes, source.relative, &why)) return false;
    }
    const std::string archive = splitter.archiveFor(group, bytes.size());
    if (!writer.add(source.base, archive, std::move(bytes), source.relative, &why)) return false;
  }
  return true;
}

}  // namespace

int pack(const Arguments& args, std::ostream& out, std::ostream& err) {
  const fs::path src = args.positional[0];
  const fs::path dest = args.positional[1];
  std::error_code ec;
  if (!fs::is_directory(src, ec)) return badInput(err, "source folder " + src.string() + " does not exist");
  const fs::path srcFull = fs::weakly_canonical(src, ec), destFull = fs::weakly_canonical(dest, ec);
  const auto mismatch = std::mismatch(srcFull.begin(), srcFull.end(), destFull.begin(), destFull.end());
  if (mismatch.first == srcFull.end()) return badInput(err, "the output folder must not lie inside the source folder");
  if (!isReplaceable(dest)) return badInput(err, dest.string() + " holds files that are not an earlier pack; not replacing it");
  std::vector<Source> sources;
  std::string why;
  if (!collect(src, sources, why)) return badInput(err, why);
  PackageWriter writer(args.package);
  if (!addAll(sources, writer, why)) return badInput(err, why);

  // Written beside the destination and swapped in, so a failed pack leaves the old one.
  const fs::path staging = dest.string() + ".packing";
  fs::remove_all(staging, ec);
  if (!fs::create_directories(staging, ec)) return badInput(err, "cannot create " + staging.string());
  if (!writer.write(staging.string(), &why)) {
    fs::remove_all(staging, ec);
    return badInput(err, why);
  }
  fs::remove_all(dest, ec);
  fs::rename(staging, dest, ec);
  if (ec) return badInput(err, "cannot move the pack to " + dest.string() + ": " + ec.message());
  out << "packed " << sources.size() << " files as " << writer.index().size() << " names for " << args.package
      << " into " << dest.string() << "\n";
  return kOk;
}

}  // namespace bigfile_cli
