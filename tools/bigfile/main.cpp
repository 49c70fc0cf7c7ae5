#include <csignal>
#include <iostream>

#include "tools/bigfile/Cli.h"

int main(int argc, char** argv) {
  // Under a file-size limit a write must fail and be undone like any other
  // failed write, not kill the tool with an archive half written.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return bigfile_cli::run(args, std::cout, std::cerr);
}
