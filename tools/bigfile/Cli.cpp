/*
 * Turns the argument list into a call of one command. run looks the first argument up in
 * kCommands, parse sorts the rest into options and positionals, and the table row then decides how
 * many positionals and whether a package are required. A command function therefore starts with
 * its positionals present and can index them without checking. Bad usage ends in badInput, which
 * writes the reason and gives the exit status.
 */
#include "tools/bigfile/Cli.h"

#include "tools/bigfile/Commands.h"

namespace bigfile_cli {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  bigfile pack --package NAME SRC_DIR OUT_DIR\n"
    "      archives and an enciphered filesconf.json from a folder of loose assets\n"
    "  bigfile join --package NAME SOURCE ARCHIVE TYPE TMPNAME INDEX_DIR\n"
    "      appends SOURCE to ARCHIVE and lists it in INDEX_DIR/floorsconf.json\n"
    "  bigfile list --package NAME INDEX\n"
    "      the entries of a filesconf.json or floorsconf.json\n"
    "  bigfile cat --package NAME NAME --search DIR...\n"
    "      one file read through the engine's hooked reader, to standard output\n"
    "  bigfile verify [--package NAME] OUT_DIR\n"
    "      every entry inside its archive and deciphering (package defaults to the reader's fallback)\n"
    "exit status: 0 done, 1 damaged package or file not found, 2 bad usage or input\n";

// A command's requirements, checked by run before the function pointer is called.
struct Command {
  const char* name;
  size_t positional;
  bool needsPackage;
  int (*run)(const Arguments&, std::ostream&, std::ostream&);
};

const Command kCommands[] = {
    {"pack", 2, true, pack}, {"join", 5, true, join},      {"list", 1, true, list},
    {"cat", 1, true, cat},   {"verify", 1, false, verify},
};

// Options may stand anywhere; --search takes every argument up to the next option.
bool parse(const std::vector<std::string>& args, Arguments& parsed, std::string& why) {
  // Starts at 1 because args[0] is the command itself.
  for (size_t k = 1; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg == "--package") {
      // The size test comes first, so args[k] is not read past the end when --package is the last
      // argument.
      if (++k == args.size() || args[k].empty()) return fail(why, "--package needs a name");
      parsed.package = args[k];
    } else if (arg == "--search") {
      while (k + 1 < args.size() && args[k + 1].rfind("--", 0) != 0) parsed.search.push_back(args[++k]);
      // Repeated --search options add to one list. A positional placed after the folders is taken
      // as a folder too, which is why the usage text puts NAME before --search.
      if (parsed.search.empty()) return fail(why, "--search needs at least one folder");
    } else if (arg.rfind("--", 0) == 0) {
      return fail(why, "unknown option " + arg);
    } else {
      // Only two dashes mark an option, so an argument such as -x lands here.
      parsed.positional.push_back(arg);
    }
  }
  return true;
}

}  // namespace

int badInput(std::ostream& err, const std::string& message) {
  err << "bigfile: " << message << "\n";
  return kBadInput;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return badInput(err, "no command given\n" + std::string(kUsage));
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return kOk;
  }
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    Arguments parsed{args[0], {}, {}, {}};
    std::string why;
    if (!parse(args, parsed, why)) return badInput(err, why + "\n" + kUsage);
    if (parsed.positional.size() != command.positional) {
      return badInput(err, std::string(command.name) + " takes " + std::to_string(command.positional) +
                               " arguments\n" + kUsage);
    }
    // Commands without this requirement see an empty package and deal with it themselves.
    if (command.needsPackage && parsed.package.empty()) {
      return badInput(err, std::string(command.name) + " needs --package NAME");
    }
    if (!parsed.search.empty() && parsed.command != "cat") return badInput(err, "only cat takes --search");
    return command.run(parsed, out, err);
  }
  return badInput(err, "unknown command " + args[0] + "\n" + kUsage);
}

}  // namespace bigfile_cli
