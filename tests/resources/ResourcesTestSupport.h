#pragma once
// Small fixtures shared by the resources tests: a scratch folder and a log tap.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"

namespace ge::restest {

// A fresh folder under the system temp dir, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "ge-resources-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    _path = templ;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder with a trailing "/".
  std::string path() const { return _path + "/"; }
  std::string file(const std::string& name) const { return path() + name; }

  std::string write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = file(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

 private:
  std::string _path;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects every engine log line while alive.
class LogTap {
 public:
  LogTap() {
    _previous = setLogSink([this](LogPriority, std::string_view, std::string_view text) {
      _lines.emplace_back(text);
    });
  }
  ~LogTap() { setLogSink(_previous); }
  LogTap(const LogTap&) = delete;
  LogTap& operator=(const LogTap&) = delete;

  const std::vector<std::string>& lines() const { return _lines; }
  bool contains(const std::string& fragment) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  }
  void clear() { _lines.clear(); }

 private:
  LogSink _previous;
  std::vector<std::string> _lines;
};

}  // namespace ge::restest
