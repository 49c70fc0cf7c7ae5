// Decoding the largest sprite sheet, which the launch waits on, against
// libpng's simplified reader on the same bytes (what every picture went
// through before the quick RGBA path).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/Image.h"

namespace {

// A launch decodes each sheet into memory the process has never touched.
// Left to itself the allocator would keep a freed sheet's pages for the
// next iteration, so a fixed threshold gives every large block back.
const bool freshPagesForLargeBlocks = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

const std::vector<uint8_t>& largestSheet() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(std::string(GE_BENCH_ASSETS_DIR) + "/img/UI/UI.png", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

void BM_DecodeLargestSheet(benchmark::State& state) {
  benchmark::DoNotOptimize(freshPagesForLargeBlocks);
  const std::vector<uint8_t>& bytes = largestSheet();
  for (auto _ : state) {
    ge::Image image = ge::Image::decode(bytes.data(), bytes.size(), "UI.png");
    if (image.isNull()) state.SkipWithError("the sheet does not decode");
    benchmark::DoNotOptimize(image.getSurface());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLargestSheet)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestSheetWithLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = largestSheet();
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
      state.SkipWithError("the sheet does not decode");
      break;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLargestSheetWithLibpng)->Unit(benchmark::kMillisecond);

}  // namespace
