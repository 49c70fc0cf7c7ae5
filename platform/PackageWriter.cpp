/*
 * Builds a package in memory and then puts it on disk. Each add appends one file, enciphered where
 * its name calls for it, to the byte vector of its archive and records its place in the JSON
 * index. A later write saves the archives first and the index last, enciphered under its own name,
 * so a failed archive leaves the index file untouched. Recorded offsets stay right because
 * archives grow only at their end.
 */
#include "platform/PackageWriter.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveKey.h"

using namespace bigfile_detail;

namespace {

// Compares case exactly, after the last dot: "a.b.mp3" matches, "a.MP3" and a bare "mp3" do not.
bool isMp3(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "mp3") == 0;
}

bool setError(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool writeWhole(const std::string& path, const unsigned char* bytes, size_t size, std::string* error) {
  struct Closer {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, Closer> file(std::fopen(path.c_str(), "wb"));
  if (!file) return setError(error, "cannot create " + path);
  // release() gives the file up before fclose, so the deleter cannot close it twice; after a short
  // write the deleter still closes it. The result of fclose counts because buffered bytes may fail
  // to reach the disk only then.
  if (std::fwrite(bytes, 1, size, file.get()) != size || std::fclose(file.release()) != 0) {
    return setError(error, "cannot write " + path);
  }
  return true;
}

}  // namespace

bool PackageWriter::add(const std::string& name, const std::string& tarfile, std::vector<unsigned char> contents,
                        const std::string& tmpname, std::string* error) {
  if (!isSafeTarfile(tarfile) || tarfile.find('/') != std::string::npos) {
    return setError(error, "archive name " + tarfile + " is not a plain file name");
  }
  auto key = makeArchiveKey(_packName, name);
  if (name.empty() || !key) return setError(error, "no usable key for " + name);
  std::vector<unsigned char>& archive = _archives[tarfile];
  // The first test keeps the subtraction in the second from wrapping round. Together they keep
  // start + len within the int that IndexEntry holds.
  if (archive.size() > INT_MAX || contents.size() > INT_MAX - archive.size()) {
    return setError(error, "archive " + tarfile + " would pass 2 GiB");
  }
  if (!isMp3(name)) BigFile::rc4_crypt(key->c_str(), contents.data(), contents.size());
  Json::Value entry(Json::objectValue);
  entry["tarfile"] = tarfile;
  entry["name"] = name;
  // Taken before the insert: with 100 bytes in the archive, a 20-byte file gets start 100 and len
  // 20, and the next one starts at 120.
  entry["start"] = Json::UInt(archive.size());
  entry["len"] = Json::UInt(contents.size());
  entry["type"] = "b";
  entry["tmpname"] = tmpname;
  archive.insert(archive.end(), contents.begin(), contents.end());
  Json::Value& list = _index[name];
  if (list.isNull()) list = Json::Value(Json::arrayValue);
  list.append(std::move(entry));
  return true;
}

size_t PackageWriter::archiveSize(const std::string& tarfile) const {
  const auto it = _archives.find(tarfile);
  return it == _archives.end() ? 0 : it->second.size();
}

std::vector<unsigned char> PackageWriter::encipherIndex(const std::string& packName, const char* indexName,
                                                        const std::string& text) {
  std::vector<unsigned char> bytes(text.begin(), text.end());
  auto key = makeArchiveKey(packName, indexName);
  if (!key) return {};
  BigFile::rc4_crypt(key->c_str(), bytes.data(), bytes.size());
  return bytes;
}

bool PackageWriter::write(const std::string& outDir, std::string* error) const {
  for (const auto& [tarfile, bytes] : _archives) {
    if (!writeWhole(outDir + "/" + tarfile, bytes.data(), bytes.size(), error)) return false;
  }
  const std::string text = Json::writeString(Json::StreamWriterBuilder(), _index);
  const std::vector<unsigned char> index = encipherIndex(_packName, BigFile::kPackageIndexName, text);
  // An empty result for non-empty text means that the key was refused.
  if (index.empty() && !text.empty()) return setError(error, "the package name is too long for the index key");
  return writeWhole(outDir + "/" + BigFile::kPackageIndexName, index.data(), index.size(), error);
}
