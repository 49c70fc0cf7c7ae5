#pragma once
// The bigfile command line. Exit status: 0 done, 1 the package is damaged (verify)
// or the file is not there (cat), 2 bad usage or unusable input.

#include <ostream>
#include <string>
#include <vector>

namespace bigfile_cli {

inline constexpr int kOk = 0;
inline constexpr int kFound = 1;
inline constexpr int kBadInput = 2;

// args without the program name.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace bigfile_cli
