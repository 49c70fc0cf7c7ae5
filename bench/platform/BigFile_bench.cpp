// How fast the archive deciphers and serves files. Compare rates, not outputs:
// the archive cipher differs from textbook RC4 by design. On a shared machine
// run with --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
// and compare medians.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/BigFile.h"
#include "platform/PackageWriter.h"
#include "resources/FileUtils.h"

#ifdef GE_BENCH_WITH_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED  // RC4() is deprecated in OpenSSL 3 but still the fastest way to it
#include <openssl/rc4.h>
#endif

namespace {

constexpr const char* kPack = "com.bench.archive";
constexpr const char* kKey = "com.bench.archiveSelectGun.ccbi";
constexpr size_t kEntrySize = 100 * 1024;
constexpr size_t kSmallEntrySize = 1024;

std::vector<unsigned char> pattern(size_t size) {
  std::vector<unsigned char> bytes(size);
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<unsigned char>(k * 131 + 7);
  return bytes;
}

void BM_ArchiveCipher(benchmark::State& state) {
  std::vector<unsigned char> data = pattern(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    BigFile::rc4_crypt(kKey, data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ArchiveCipher)->Arg(4 << 10)->Arg(1 << 20);

#ifdef GE_BENCH_WITH_OPENSSL
void BM_OpenSslRc4(benchmark::State& state) {
  std::vector<unsigned char> data = pattern(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    RC4_KEY key;  // set up per call, as rc4_crypt does
    RC4_set_key(&key, static_cast<int>(std::strlen(kKey)), reinterpret_cast<const unsigned char*>(kKey));
    RC4(&key, data.size(), data.data(), data.data());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenSslRc4)->Arg(4 << 10)->Arg(1 << 20);
#endif

// A package on the engine's search paths: by default one 100 KiB entry; or
// one 1 KiB entry behind a filler that brings its archive to `archiveSize`.
class Package {
 public:
  Package() : Package(0) {}
  explicit Package(size_t archiveSize) {
    std::string templ = (std::filesystem::temp_directory_path() / "archive-bench-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    _dir = templ;
    PackageWriter writer(kPack);
    if (archiveSize == 0) {
      writer.add("SelectGun.ccbi", "ccb_0.pak", pattern(kEntrySize), "ccb/UI/SelectGun.ccbi");
    } else {
      writer.add("Filler.ccbi", "ccb_0.pak", pattern(archiveSize - kSmallEntrySize), "ccb/UI/Filler.ccbi");
      writer.add("Small.ccbi", "ccb_0.pak", pattern(kSmallEntrySize), "ccb/UI/Small.ccbi");
    }
    if (!writer.write(_dir)) std::abort();
    _archivePath = _dir + "/ccb_0.pak";
    ge::FileUtils::getInstance()->setSearchPaths({_dir});
    // A game's writable folder is there from its first run on (its settings live in it).
    std::filesystem::create_directories(_dir + "/writable");
    ge::FileUtils::getInstance()->setWritablePath(_dir + "/writable");
    BigFile::setPackName(kPack);
  }
  ~Package() {
    BigFile::resetForTests();
    ge::FileUtils::resetForTests();
    std::filesystem::remove_all(_dir);
  }

 const std::string& archivePath() const { return _archivePath; }

 private:
  std::string _dir;
  std::string _archivePath;
};

void readOnce() {
  long size = 0;
  unsigned char* bytes = BigFile::getInstance()->readDataFromConf("SelectGun.ccbi", &size);
  if (bytes == nullptr || size != static_cast<long>(kEntrySize)) std::abort();
  benchmark::DoNotOptimize(bytes);
  std::free(bytes);
}

void BM_CachedRead100KiB(benchmark::State& state) {
  Package package;
  readOnce();
  for (auto _ : state) readOnce();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_CachedRead100KiB);

// The yardstick for the cached read: one copy between two cache-line aligned blocks.
void BM_AlignedMemcpy100KiB(benchmark::State& state) {
  void* from = nullptr;
  void* to = nullptr;
  if (posix_memalign(&from, 64, kEntrySize) != 0 || posix_memalign(&to, 64, kEntrySize) != 0) std::abort();
  std::memset(from, 1, kEntrySize);
  for (auto _ : state) {
    std::memcpy(to, from, kEntrySize);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
  std::free(from);
  std::free(to);
}
BENCHMARK(BM_AlignedMemcpy100KiB);

void BM_UncachedRead100KiB(benchmark::State& state) {
  Package package;
  for (auto _ : state) {
    BigFile::clearReadCacheForTests();
    readOnce();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_UncachedRead100KiB);

// An uncached read of one 1 KiB entry: from a 2 KiB archive and from a
// 16 MiB one. Only the entry's bytes should be read, so the two should cost
// about the same; the new+memcpy below is what keeping 1 KiB costs at least.
void BM_UncachedRead1KiBFromArchiveOf(benchmark::State& state) {
  Package package(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    BigFile::clearReadCacheForTests();
    long size = 0;
    unsigned char* bytes = BigFile::getInstance()->readDataFromConf("Small.ccbi", &size);
    if (bytes == nullptr || size != static_cast<long>(kSmallEntrySize)) std::abort();
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSmallEntrySize));
}
BENCHMARK(BM_UncachedRead1KiBFromArchiveOf)->Arg(2 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

// The limit beside the uncached read: what any reader of one enciphered
// entry has to do at least, with the path and the place already known (open,
// pread, close, a block for the caller, the cipher under the entry's key).
void BM_OpenPreadDecipher1KiB(benchmark::State& state) {
  Package package(static_cast<size_t>(state.range(0)));
  const std::string key = std::string(kPack) + "Small.ccbi";
  const off_t offset = static_cast<off_t>(state.range(0) - kSmallEntrySize);
  for (auto _ : state) {
    const int fd = ::open(package.archivePath().c_str(), O_RDONLY | O_CLOEXEC);
    auto* bytes = static_cast<unsigned char*>(std::malloc(kSmallEntrySize));
    if (fd < 0 || bytes == nullptr || ::pread(fd, bytes, kSmallEntrySize, offset) != kSmallEntrySize) std::abort();
    ::close(fd);
    BigFile::rc4_crypt(key.c_str(), bytes, kSmallEntrySize);
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSmallEntrySize));
}
BENCHMARK(BM_OpenPreadDecipher1KiB)->Arg(2 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

void BM_NewAndMemcpy1KiB(benchmark::State& state) {
  std::vector<unsigned char> from = pattern(kSmallEntrySize);
  for (auto _ : state) {
    auto to = std::make_unique_for_overwrite<unsigned char[]>(kSmallEntrySize);
    std::memcpy(to.get(), from.data(), kSmallEntrySize);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSmallEntrySize));
}
BENCHMARK(BM_NewAndMemcpy1KiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
