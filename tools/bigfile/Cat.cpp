/*
 * Reads one named file through FileUtils with the archive hook installed and writes its bytes
 * unchanged to out. Search paths and pack name are shared state and are set before the hook goes
 * in; the hook comes out right after the read, before the result is examined.
 */
#include "engine-changes/archive/ArchiveReadHook.h"
#include "platform/BigFile.h"
#include "resources/FileUtils.h"
#include "tools/bigfile/Cli.h"
#include "tools/bigfile/Commands.h"

namespace bigfile_cli {

// Exactly what the engine would get for the name: loose files first, then the archives.
int cat(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.search.empty()) return badInput(err, "cat needs --search DIR...");
  auto* files = ge::FileUtils::getInstance();
  files->setSearchPaths(args.search);
  BigFile::setPackName(args.package);
  ge::installArchiveReadHook();
  const ge::Data data = files->getDataFromFile(args.positional[0]);
  ge::removeArchiveReadHook();
  if (data.isNull()) {
    err << "bigfile: " << args.positional[0] << ": not found or empty\n";
    return kFound;
  }
  out.write(reinterpret_cast<const char*>(data.getBytes()), static_cast<std::streamsize>(data.getSize()));
  return out ? kOk : kBadInput;
}

}  // namespace bigfile_cli
