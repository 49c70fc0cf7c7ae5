#pragma once
// A scratch asset tree for archive tests: a package folder on the search
// paths, a writable folder for the patch, helpers that write enciphered
// indexes and archives, and a log tap.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/BigFile.h"
#include "platform/PackageWriter.h"
#include "resources/FileUtils.h"

namespace archive_test {

inline constexpr const char* kPack = "com.test.archive";

using Bytes = std::vector<unsigned char>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Empty when the file does not exist.
inline std::optional<Bytes> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// `plain` enciphered with the key of `name` (what a stored file or index holds).
inline Bytes encipher(const std::string& name, Bytes plain, const std::string& pack = kPack) {
  std::string key = pack + name;
  BigFile::rc4_crypt(key.c_str(), plain.data(), plain.size());
  return plain;
}

// Every engine log line while alive (thread-safe: the preload worker logs too).
class LogTap {
 public:
  LogTap() {
    _previous = ge::setLogSink([this](ge::LogPriority priority, std::string_view tag, std::string_view text) {
      std::lock_guard<std::mutex> lock(_mutex);
      _lines.emplace_back(text);
      _tagged.push_back(std::to_string(static_cast<int>(priority)) + " " + std::string(tag) + " " + std::string(text));
    });
  }
  ~LogTap() { ge::setLogSink(_previous); }
  bool contains(const std::string& part) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& line : _lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // A whole line as "<priority> <tag> <text>".
  bool containsLine(ge::LogPriority priority, const std::string& tag, const std::string& text) {
    const std::string line = std::to_string(static_cast<int>(priority)) + " " + tag + " " + text;
    std::lock_guard<std::mutex> lock(_mutex);
    return std::find(_tagged.begin(), _tagged.end(), line) != _tagged.end();
  }

 private:
  ge::LogSink _previous;
  std::mutex _mutex;
  std::vector<std::string> _lines;
  std::vector<std::string> _tagged;
};

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "archive-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root = templ;
    packDir = root / "pack";
    writable = root / "writable";
    std::filesystem::create_directories(packDir);
    std::filesystem::create_directories(writable);
    ge::FileUtils::resetForTests();
    BigFile::resetForTests();
    ge::FileUtils::getInstance()->setSearchPaths({packDir.string()});
    ge::FileUtils::getInstance()->setWritablePath(writable.string());
    BigFile::setPackName(kPack);
  }

  void TearDown() override {
    BigFile::resetForTests();
    ge::FileUtils::resetForTests();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // filesconf.json in the package folder, from JSON text.
  void writePackageIndex(const std::string& json) {
    writeFile(packDir / BigFile::kPackageIndexName, encipher(BigFile::kPackageIndexName, bytesOf(json)));
  }
  void writePatchIndex(const std::string& json) {
    writeFile(patchDir() / BigFile::kPatchIndexName, encipher(BigFile::kPatchIndexName, bytesOf(json)));
  }
  std::filesystem::path patchDir() const { return writable / "floor_tmp"; }
  std::filesystem::path patchArchive() const { return patchDir() / BigFile::kPatchArchiveName; }

  // One stored file per name in `tarfile`, each enciphered with its own key,
  // listed in the package index.
  void writePackage(const std::vector<std::pair<std::string, std::string>>& files,
                    const std::string& tarfile = "main.pak") {
    PackageWriter writer(kPack);
    for (const auto& [name, contents] : files) ASSERT_TRUE(writer.add(name, tarfile, bytesOf(contents), name));
    std::string error;
    ASSERT_TRUE(writer.write(packDir.string(), &error)) << error;
  }

  // readDataFromConf as text; empty when the read gives null.
  std::optional<std::string> readConf(const std::string& name) {
    long size = -1;
    unsigned char* bytes = BigFile::getInstance()->readDataFromConf(name.c_str(), &size);
    if (bytes == nullptr) {
      EXPECT_EQ(size, 0);
      return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    std::free(bytes);
    return text;
  }

  std::filesystem::path root, packDir, writable;
};

}  // namespace archive_test
