#include "resources/SettingsJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/SharedFileMap.h"

namespace ge::detail {

struct SettingsJournal::Slot {
  uint64_t generation;
  uint32_t index;
  uint8_t kind;
  uint8_t keyLength;
  char key[kMaxKeyLength];
  int64_t value;
  uint64_t check;
};

namespace {

constexpr char kMagic[8] = {'G', 'E', 'S', 'E', 'T', 'S', '1', '\0'};
constexpr size_t kGenerationAt = sizeof kMagic;
constexpr size_t kCheckedBytes = offsetof(SettingsJournal::Slot, check);

// FNV-1a: a record cut short or left over from another generation must not
// pass for a whole one; nothing here needs more than that.
uint64_t checkOf(const void* bytes) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < kCheckedBytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

std::string systemError(const char* what, const std::string& path) {
  return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

// Written beside the journal and renamed over it, so a journal at `path` is
// always whole.
bool makeFile(const std::string& path, std::string& error) {
  const std::string temp = path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = systemError("cannot make", temp);
    return false;
  }
  // Written out, not just sized: a mapped page with no room behind it would
  // stop the process at its first store.
  std::vector<unsigned char> zeros(SettingsJournal::kFileSize, 0);
  std::memcpy(zeros.data(), kMagic, sizeof kMagic);
  size_t done = 0;
  while (done < zeros.size()) {
    const ssize_t n = ::write(fd, zeros.data() + done, zeros.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != zeros.size()) {
    error = systemError("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  ::close(fd);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = systemError("cannot put in place", path);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool hasJournalShape(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == SettingsJournal::kFileSize;
}

}  // namespace

static_assert(sizeof(SettingsJournal::Slot) == SettingsJournal::kSlotSize);
static_assert(offsetof(SettingsJournal::Slot, value) % 8 == 0);

SettingsJournal::OpenStatus SettingsJournal::open(const std::string& path, uint64_t folded, std::string& error) {
  close();
  if (!sharedMapsOffered()) return OpenStatus::NotOffered;
  if (!mapFile(path, error)) return OpenStatus::Failed;
  _generation = 0;
  std::memcpy(&_generation, _base + kGenerationAt, sizeof _generation);
  if (_generation <= folded) {
    startGeneration(folded + 1);
  } else {
    _count = countRecords();
  }
  return OpenStatus::Open;
}

// A journal that is not whole (its size or header wrong) is made again: its
// records cannot be trusted, and `error` says so even when it opens. One that
// is whole but cannot be mapped is left as it is.
bool SettingsJournal::mapFile(const std::string& path, std::string& error) {
  for (bool remade = false;; remade = true) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno != ENOENT || remade)) {
      error = systemError("cannot open", path);
      return false;
    }
    if (fd >= 0) {
      const bool whole = hasJournalShape(fd);
      void* at = whole ? mapSharedFile(fd, kFileSize) : nullptr;
      const int mapFailure = errno;
      ::close(fd);  // a mapping keeps its file
      if (whole && at == nullptr) {
        errno = mapFailure;
        error = systemError("cannot map", path);
        return false;
      }
      if (at != nullptr && std::memcmp(at, kMagic, sizeof kMagic) == 0) {
        _base = static_cast<unsigned char*>(at);
        return true;
      }
      unmapSharedFile(at, kFileSize);
      if (remade) {
        error = "\"" + path + "\" cannot be made a journal of sets";
        return false;
      }
      error = "\"" + path + "\" was not a whole journal of sets and was made again";
    }
    std::string made;
    if (!makeFile(path, made)) {
      error = made;
      return false;
    }
  }
}

void SettingsJournal::close() {
  unmapSharedFile(_base, kFileSize);
  _base = nullptr;
  _count = 0;
}

const SettingsJournal::Slot* SettingsJournal::slots() const {
  return reinterpret_cast<const Slot*>(_base + kSlotSize);
}

SettingsJournal::Slot* SettingsJournal::slots() { return reinterpret_cast<Slot*>(_base + kSlotSize); }

size_t SettingsJournal::countRecords() const {
  size_t n = 0;
  for (; n < kCapacity; ++n) {
    Slot slot;
    std::memcpy(&slot, slots() + n, sizeof slot);
    const bool whole = slot.generation == _generation && slot.index == n && slot.kind <= 1 &&
                       slot.keyLength <= kMaxKeyLength && slot.check == checkOf(&slot);
    if (!whole) break;
  }
  return n;
}

bool SettingsJournal::append(std::string_view key, SettingsStore::Kind kind, int64_t value) {
  if (_base == nullptr || _count == kCapacity || !fits(key)) return false;
  Slot slot{};
  slot.generation = _generation;
  slot.index = static_cast<uint32_t>(_count);
  slot.kind = static_cast<uint8_t>(kind);
  slot.keyLength = static_cast<uint8_t>(key.size());
  std::memcpy(slot.key, key.data(), key.size());
  slot.value = value;
  slot.check = checkOf(&slot);
  Slot* at = slots() + _count;
  std::memcpy(at, &slot, kCheckedBytes);
  // The check goes last: a kill before it leaves a record that does not count.
  std::atomic_signal_fence(std::memory_order_release);
  std::memcpy(&at->check, &slot.check, sizeof slot.check);
  ++_count;
  return true;
}

void SettingsJournal::visit(const SettingsStore::RowVisitor& visit) const {
  std::string key;
  for (size_t i = 0; i < _count; ++i) {
    const Slot& slot = slots()[i];
    key.assign(slot.key, slot.keyLength);
    visit(key, slot.kind == 0 ? SettingsStore::Kind::Bool : SettingsStore::Kind::Integer, slot.value);
  }
}

void SettingsJournal::clear() {
  if (_base != nullptr) startGeneration(_generation + 1);
}

// One aligned store: a kill leaves the old generation or the new one.
void SettingsJournal::startGeneration(uint64_t generation) {
  _generation = generation;
  std::memcpy(_base + kGenerationAt, &_generation, sizeof _generation);
  _count = 0;
}

}  // namespace ge::detail
