/*
 * Sets the package name, then hands the five positionals to the BigFile singleton in usage order;
 * run has already checked their number.
 */
#include "platform/BigFile.h"
#include "tools/bigfile/Cli.h"
#include "tools/bigfile/Commands.h"

namespace bigfile_cli {

int join(const Arguments& args, std::ostream& out, std::ostream& err) {
  BigFile::setPackName(args.package);
  const auto& p = args.positional;
  std::string error;
  if (!BigFile::getInstance()->doJoinFile(p[0], p[1], p[2], p[3], p[4], &error)) return badInput(err, error);
  out << "joined " << p[0] << " into " << p[1] << "\n";
  return kOk;
}

}  // namespace bigfile_cli
