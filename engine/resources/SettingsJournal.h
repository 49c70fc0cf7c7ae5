#pragma once
// The settings store's journal of sets: a small file of fixed size, mapped
// into memory, to which each set appends one checked record with plain
// stores. Once a record is written it is in the file's pages (the page
// cache's, not the process's), so a process killed at any moment after a set
// returns loses none; a set cut short by the kill leaves a record that fails
// its check and ends the journal there. The records are folded into the
// store file in one transaction when the journal is full and when the store
// is flushed or closed; a journal whose generation the store file has
// already taken is read as empty.
//
// The file: a header (its magic and the journal's generation) and slots of
// 64 bytes; a slot counts when it carries the generation and its own index
// and its check matches.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/SettingsStore.h"

namespace ge::detail {

class SettingsJournal {
 public:
  static constexpr size_t kMaxKeyLength = 34;
  static constexpr size_t kSlotSize = 64;
  static constexpr size_t kCapacity = 1023;
  static constexpr size_t kFileSize = kSlotSize * (kCapacity + 1);

  enum class OpenStatus { Open, NotOffered, Failed };

  SettingsJournal() = default;
  ~SettingsJournal() { close(); }
  SettingsJournal(const SettingsJournal&) = delete;
  SettingsJournal& operator=(const SettingsJournal&) = delete;

  // Maps the journal at `path`, making it when it is absent or unusable (a
  // wrong size or header: `error` then says so, and its records are gone). A
  // journal of a generation up to `folded` is taken as empty, and so is a
  // new one: it starts at the generation after `folded`. NotOffered: the
  // platform does not map files so; nothing was touched.
  OpenStatus open(const std::string& path, uint64_t folded, std::string& error);
  bool isOpen() const { return _base != nullptr; }
  void close();

  uint64_t generation() const { return _generation; }
  size_t size() const { return _count; }
  bool full() const { return _count == kCapacity; }
  static bool fits(std::string_view key) { return key.size() <= kMaxKeyLength; }

  // False when no journal is open, it is full or the key does not fit.
  bool append(std::string_view key, SettingsStore::Kind kind, int64_t value);
  // Every record, oldest first.
  void visit(const SettingsStore::RowVisitor& visit) const;
  // Drops every record: the next generation starts.
  void clear();

 // One record's 64 bytes in the file.
  struct Slot;

 private:
  bool mapFile(const std::string& path, std::string& error);
  void startGeneration(uint64_t generation);
  size_t countRecords() const;
  const Slot* slots() const;
  Slot* slots();

  unsigned char* _base = nullptr;
  uint64_t _generation = 0;
  size_t _count = 0;
};

}  // namespace ge::detail
