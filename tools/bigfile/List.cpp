/*
 * Prints a deciphered index as tab-separated lines and counts the entries that could not be used.
 */
#include "platform/detail/ArchiveIndex.h"
#include "tools/bigfile/Cli.h"
#include "tools/bigfile/Commands.h"

namespace bigfile_cli {

// One line per entry: name, archive, start, length, type; malformed entries are named.
int list(const Arguments& args, std::ostream& out, std::ostream& err) {
  Json::Value root;
  std::string why;
  if (!loadIndex(args.positional[0], args.package, root, why)) return badInput(err, why);
  for (const std::string& name : root.getMemberNames()) {
    const Json::Value& entries = root[name];
    // A value that is no array counts as one entry. With three listed and two usable, the line
    // below reports one malformed.
    const size_t listed = entries.isArray() ? entries.size() : 1;
    const auto usable = bigfile_detail::entriesIn(entries, name);
    for (const auto& entry : usable) {
      out << name << "\t" << entry.tarfile << "\t" << entry.start << "\t" << entry.len << "\t" << entry.type << "\n";
    }
    if (usable.size() != listed) out << name << "\t(" << listed - usable.size() << " malformed entries)\n";
  }
  return kOk;
}

}  // namespace bigfile_cli
