// The hooked read path fed with any package and patch index: every read the
// engine can make must end in bytes or an empty result, never in a crash or a
// read outside an archive.
//
// Input: one flag byte (bit 0: the rest is also the patch index), then the
// index text, which is enciphered and written as the package's filesconf.json.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/Log.h"
#include "engine-changes/archive/ArchiveReadHook.h"
#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"

namespace {

constexpr const char* kPack = "com.fuzz.archive";

void writeFile(const std::filesystem::path& path, std::string bytes, const char* keyName = nullptr) {
  if (keyName != nullptr) {
    const std::string key = std::string(kPack) + keyName;
    BigFile::rc4_crypt(key.c_str(), reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Scene {
  std::filesystem::path root;
  Scene() {
    std::string templ = (std::filesystem::temp_directory_path() / "archive-fuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    root = templ;
    ge::setLogSink([](ge::LogPriority, std::string_view, std::string_view) {});
    auto* files = ge::FileUtils::getInstance();
    files->setSearchPaths({(root / "pack").string()});
    files->setWritablePath((root / "writable").string());
    writeFile(root / "pack" / "main.pak", std::string(256, 'm'));
    writeFile(root / "pack" / "sub" / "other.pak", std::string(17, 'o'));
    writeFile(root / "writable" / "floor_tmp" / BigFile::kPatchArchiveName, std::string(64, 'p'));
    ge::installArchiveReadHook();
  }
  // The fuzzer ends the process through exit(), which destroys the scene:
  // nothing is left behind in the temporary folder.
  ~Scene() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

// Names worth asking for: every member name the text seems to hold, and a few fixed ones.
std::vector<std::string> namesIn(const std::string& text) {
  std::vector<std::string> names = {"a.png", "data/config.plist", "img/a.png"};
  Json::Value root;
  if (bigfile_detail::parseIndexText(text.data(), text.data() + text.size(), root)) {
    for (const std::string& name : root.getMemberNames()) {
      if (names.size() < 12) names.push_back(name);
    }
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene scene;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  BigFile::resetForTests();
  BigFile::setPackName(kPack);
  writeFile(scene.root / "pack" / BigFile::kPackageIndexName, text, BigFile::kPackageIndexName);
  const auto patch = scene.root / "writable" / "floor_tmp" / BigFile::kPatchIndexName;
  if (data[0] & 1) {
    writeFile(patch, text, BigFile::kPatchIndexName);
  } else {
    std::filesystem::remove(patch);
  }
  auto* files = ge::FileUtils::getInstance();
  for (const std::string& name : namesIn(text)) {
    (void)files->getDataFromFile(name);
    (void)files->getStringFromFile("ccb/" + name);
    (void)files->getValueMapFromFile(name);
    std::free(BigFile::getInstance()->getOffsetAndLen(name.c_str()));
    std::free(BigFile::getInstance()->readTarNameFromConf(name.c_str()));
  }
  return 0;
}
