#pragma once
// Whether deciphered bytes look like the kind of file their name says, for the
// kinds with a recognisable start. A wrong package name or a damaged archive
// turns them into noise, which no signature matches.

#include <string>
#include <vector>

namespace bigfile_cli {

enum class Kind { Matches, Mismatch, Unknown };

std::string extensionOf(const std::string& name);  // lower case, without the dot
bool isMp3Name(const std::string& name);
Kind sniff(const std::string& name, const std::vector<unsigned char>& bytes);

}  // namespace bigfile_cli
