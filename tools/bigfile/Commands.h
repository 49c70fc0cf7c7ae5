#pragma once
// One function per bigfile command, over parsed arguments.

#include <json/json.h>

#include <ostream>
#include <string>
#include <vector>

namespace bigfile_cli {

struct Arguments {
  std::string command;
  std::vector<std::string> positional;
  std::string package;  // empty when not given
  std::vector<std::string> search;
};

int pack(const Arguments& args, std::ostream& out, std::ostream& err);
int join(const Arguments& args, std::ostream& out, std::ostream& err);
int list(const Arguments& args, std::ostream& out, std::ostream& err);
int cat(const Arguments& args, std::ostream& out, std::ostream& err);
int verify(const Arguments& args, std::ostream& out, std::ostream& err);

// Sets `why` and returns false: the reason a step could not be done.
inline bool fail(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

// "bigfile: <message>" on err; returns kBadInput.
int badInput(std::ostream& err, const std::string& message);

// An index file deciphered with the key of its own file name and parsed;
// false, with the reason, when it cannot be read or does not parse.
bool loadIndex(const std::string& path, const std::string& package, Json::Value& out, std::string& why);

}  // namespace bigfile_cli
