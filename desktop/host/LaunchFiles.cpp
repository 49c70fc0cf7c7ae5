/*
 * Reads what a launch needs in order (package index, catalogue, preload layout, menu layout) and
 * returns the first problem as a message. Each check notes the length of the held log before it
 * parses, so a failure is explained only by lines logged after that mark. The index path found
 * first serves the later messages, and the set of layouts seen is shared by both layout checks.
 */
#include "LaunchFiles.h"

#include <set>
#include <utility>

#include "ChooseGunType.h"
#include "HeldLog.h"
#include "ConfigData.h"
#include "Preload.h"
#include "layout/LayoutCache.h"
#include "layout/LayoutDocument.h"
#include "platform/BigFile.h"
#include "resources/FileUtils.h"

namespace gunsim {
namespace {

// Deeper than any screen nests; bounds a walk over files that include each other.
constexpr size_t kMaxIncludeDepth = 16;
// Enough of a reader's complaint to say what is wrong; the message stays one line.
constexpr size_t kMaxReasonLength = 200;

// The readers the launch goes through, by the subsystem their lines name.
constexpr std::string_view kArchiveReader = "ARCHIVE";
constexpr std::string_view kPlistReader = "PLIST";
constexpr std::string_view kLayoutReader = "LAYOUT";

// One line: runs of spaces and control bytes (a parser's report spans
// lines) become one space.
std::string oneLine(const std::string& text) {
  // Leading blanks are dropped because nothing is added while out is empty. For example, "bad
  // tag", a line break, a tab and "at 3 " come out as "bad tag at 3". The unsigned type keeps
  // bytes above 0x7F from comparing as negative and being taken for blanks.
  std::string out;
  for (const unsigned char ch : text) {
    if (ch <= ' ' || ch == 0x7F) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(ch);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The limit counts bytes before the dots: a text of 250 becomes 200 plus "...", 203 in all.
  if (out.size() > kMaxReasonLength) out = out.substr(0, kMaxReasonLength) + "...";
  return out;
}

// Good for one run() only: the layouts seen stay recorded, so a second run would pass over them
// unread.
class LaunchFileCheck {
 public:
  explicit LaunchFileCheck(std::string assetsDir) : _assetsDir(std::move(assetsDir)) {}

  std::optional<std::string> run() {
    if (auto problem = checkPackageIndex()) return problem;
    if (auto problem = checkCatalogue()) return problem;
    if (auto problem = checkLayout(Preload::kLayoutFile, "preload layout", 0)) return problem;
    if (auto problem = checkLayout(ChooseGunType::kLayoutFile, "menu layout", 0)) return problem;
    _log.handOn();
    return std::nullopt;
  }

 private:
  std::optional<std::string> checkPackageIndex() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string index = files->fullPathForFilename(BigFile::kPackageIndexName);
    // A name that comes back unchanged is taken as not found, so there is no index to check and
    // _indexPath stays empty.
    if (index == BigFile::kPackageIndexName) return std::nullopt;  // a loose tree
    _indexPath = index;
    const size_t mark = _log.size();
    const Json::Value root = BigFile::getInstance()->getConfFileRoot();
    if (!root.isObject()) {
      return "the package index " + index + " is damaged" + reasonSince(mark, kArchiveReader);
    }
    return std::nullopt;
  }

  std::optional<std::string> checkCatalogue() {
    const std::string name = ConfigData::kCatalogueFile;
    const size_t mark = _log.size();
    // An empty list has several causes, told apart below: null data means the file cannot be read,
    // a PLIST complaint means it is damaged, and neither means it was read but holds no entries.
    if (!ge::FileUtils::getInstance()->getValueVectorFromFile(name).empty()) return std::nullopt;
    if (ge::FileUtils::getInstance()->getDataFromFile(name).isNull()) {
      return "cannot read the catalogue " + where(name);
    }
    const std::string reason = reasonSince(mark, kPlistReader);
    return "the catalogue " + where(name) + " is damaged" + (reason.empty() ? ": it lists no category" : reason);
  }

  std::optional<std::string> checkLayout(const std::string& name, const std::string& what, size_t depth) {
    // Recording the name before reading ends cycles: if A includes B and B includes A, the second
    // visit to A returns at once. A repeated or too deep file is no problem in itself, so both
    // cases return nothing.
    if (!_layoutsSeen.insert(name).second || depth > kMaxIncludeDepth) return std::nullopt;
    const ge::Data data = ge::FileUtils::getInstance()->getDataFromFile(name);
    if (data.isNull()) return "cannot read the " + what + " " + where(name);
    const size_t mark = _log.size();
    // A view into data, not a copy, so data must outlive the getDocument() call.
    const std::string_view bytes(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    const std::shared_ptr<const ge::LayoutDocument> document = ge::LayoutCache::getInstance().getDocument(bytes, name);
    if (!document) return "the " + what + " " + where(name) + " is damaged" + reasonSince(mark, kLayoutReader);
    return checkIncludes(document->root, what, depth);
  }

  std::optional<std::string> checkIncludes(const ge::LayoutNodeDesc& node, const std::string& what, size_t depth) {
    if (node.isInclude()) {
      // Depth counts includes, not nested nodes: a file included by the preload layout is at depth
      // 1 however deep its node sits, and children below keep the depth of their file.
      if (auto problem = checkLayout(node.includeFile, "file included by the " + what, depth + 1)) return problem;
    }
    for (const ge::LayoutNodeDesc& child : node.children) {
      if (auto problem = checkIncludes(child, what, depth)) return problem;
    }
    return std::nullopt;
  }

  // The reader's own words for a failure, when it logged any.
  std::string reasonSince(size_t mark, std::string_view reader) const {
    const std::optional<std::string> complaint = _log.complaintSince(mark, reader);
    return complaint ? ": " + oneLine(*complaint) : std::string();
  }

  // Where a reader looked for `name`: the file it found, or where it would be.
  std::string where(const std::string& name) const {
    const std::string found = ge::FileUtils::getInstance()->fullPathForFilename(name);
    if (found != name) return found;
    if (!_indexPath.empty()) return name + " (in the archives of " + _indexPath + ")";
    // Plain joining, so the assets folder must end in "/": "assets/" and "a.plist" give
    // "assets/a.plist".
    return _assetsDir + name;
  }

  std::string _assetsDir;
  std::string _indexPath;
  std::set<std::string> _layoutsSeen;
  HeldLog _log;
};

}  // namespace

std::optional<std::string> findUnusableLaunchFile(const std::string& assetsDir) {
  return LaunchFileCheck(assetsDir).run();
}

}  // namespace gunsim
