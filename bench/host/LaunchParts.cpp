// The parts of a launch to the category menu that no launch can do
// without, each on its own, so that bench/host/measure.sh can set their sum
// beside the launch it measures in the same run:
//
//   host_launch_parts bare                   nothing: the program links the libraries gunsim
//                                            links, and its run, timed from outside, is their loading
//   host_launch_parts vm JAR LIBRARY_FOLDER  starts the Java VM as gunsim does
//   host_launch_parts read ASSETS            reads every file of the asset tree but the sounds
//                                            (the pictures, layouts, property lists and font)
//   host_launch_parts inflate ASSETS         inflates every picture's compressed data into
//                                            memory of its own, never touched before
//
// Each but `bare` prints the milliseconds its part took.

#include <jni.h>
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JavaVmOptions.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool isSound(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".ogg" || extension == ".mp3" || extension == ".wav";
}

std::vector<std::filesystem::path> files(const std::string& root, bool picturesOnly) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || isSound(entry.path())) continue;
    if (!picturesOnly || entry.path().extension() == ".png") found.push_back(entry.path());
  }
  return found;
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  Bytes bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

uint32_t bigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A plain 8-bit RGBA PNG, as every picture of the game is: its IDAT data
// joined, and the size of its filtered rows.
struct CompressedPicture {
  Bytes data;
  size_t filteredSize = 0;
};

CompressedPicture compressedPicture(const Bytes& png) {
  CompressedPicture picture;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = bigEndian(&png[at]);
    const uint8_t* type = &png[at + 4];
    const uint8_t* body = &png[at + 8];
    if (at + 12 + length > png.size()) break;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      picture.filteredSize = (size_t{bigEndian(body)} * 4 + 1) * bigEndian(body + 4);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      picture.data.insert(picture.data.end(), body, body + length);
    }
    at += 12 + length;
  }
  return picture;
}

int startVm(const std::string& jar, const std::string& libraryFolder) {
  gunsim::JavaConfig config;
  config.classPath = jar;
  config.libraryPath = libraryFolder;
  std::vector<std::string> texts = gunsim::javaVmOptions(config);
  std::vector<JavaVMOption> options;
  for (std::string& text : texts) options.push_back({text.data(), nullptr});
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  const Clock::time_point start = Clock::now();
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    std::fprintf(stderr, "host_launch_parts: cannot start the Java VM\n");
    return 1;
  }
  std::printf("%.2f\n", millisecondsSince(start));
  return 0;
}

// Into one buffer: what taking fresh memory costs is the inflating's part.
int readAll(const std::string& root) {
  const std::vector<std::filesystem::path> paths = files(root, false);
  uintmax_t largest = 0;
  for (const auto& path : paths) largest = std::max(largest, std::filesystem::file_size(path));
  std::vector<char> buffer(largest);
  const Clock::time_point start = Clock::now();
  size_t bytes = 0;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    bytes += static_cast<size_t>(in.gcount());
  }
  const double took = millisecondsSince(start);
  std::printf("%.2f\n", took);
  std::fprintf(stderr, "read %zu files, %zu bytes\n", paths.size(), bytes);
  return 0;
}

int inflateAll(const std::string& root) {
  std::vector<CompressedPicture> pictures;
  for (const auto& path : files(root, true)) pictures.push_back(compressedPicture(readFile(path)));
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  std::vector<std::unique_ptr<uint8_t, decltype(&std::free)>> held;
  const Clock::time_point start = Clock::now();
  for (const CompressedPicture& picture : pictures) {
    held.emplace_back(static_cast<uint8_t*>(std::malloc(picture.filteredSize)), &std::free);
    if (!held.back() || libdeflate_zlib_decompress(inflater.get(), picture.data.data(), picture.data.size(),
                                                   held.back().get(), picture.filteredSize,
                                                   nullptr) != LIBDEFLATE_SUCCESS) {
      std::fprintf(stderr, "host_launch_parts: a picture does not inflate\n");
      return 1;
    }
  }
  std::printf("%.2f\n", millisecondsSince(start));
  std::fprintf(stderr, "inflated %zu pictures\n", pictures.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  if (part == "bare") return 0;
  if (part == "vm" && argc == 4) return startVm(argv[2], argv[3]);
  if (part == "read" && argc == 3) return readAll(argv[2]);
  if (part == "inflate" && argc == 3) return inflateAll(argv[2]);
  std::fprintf(stderr, "usage: host_launch_parts bare | vm JAR LIBRARY_FOLDER | read ASSETS | inflate ASSETS\n");
  return 2;
}
