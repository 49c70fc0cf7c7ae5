#include <iostream>

#include "tools/bigfile/Cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return bigfile_cli::run(args, std::cout, std::cerr);
}
