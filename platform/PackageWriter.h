#pragma once
// Writes a package: archives of stored files and the enciphered package index
// "filesconf.json" that lists them. Stored files are enciphered with the key of
// the name they are listed under, except MP3 sounds, which stay in clear so
// that the Java side can play them straight from the archive.

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

class PackageWriter {
 public:
  explicit PackageWriter(std::string packName) : _packName(std::move(packName)) {}

  // Appends `contents` to archive `tarfile` and lists it under `name` (in
  // memory until write). False when name or tarfile cannot be used.
  bool add(const std::string& name, const std::string& tarfile, std::vector<unsigned char> contents,
           const std::string& tmpname, std::string* error = nullptr);
  // Writes every archive and the index into outDir (which must exist).
  bool write(const std::string& outDir, std::string* error = nullptr) const;

  const Json::Value& index() const { return _index; }
  size_t archiveSize(const std::string& tarfile) const;

  // The index document as the reader expects it: styled JSON, enciphered.
  static std::vector<unsigned char> encipherIndex(const std::string& packName, const char* indexName,
                                                  const std::string& text);

 private:
  std::string _packName;
  Json::Value _index{Json::objectValue};
  std::map<std::string, std::vector<unsigned char>> _archives;
};
