// The source-folder scan over 1000 and 10000 files (one in ten a small picture, the rest not
// pictures): time per file, and the resident memory the scan adds per listed file. Time per
// file stays the same from 1000 to 10000 files (the scan is linear) and the memory figure stays
// flat: the scan holds one trial image at a time and a name per listed file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/scan_source_folder.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "bench_support.h"
#include "platform/codec/codec.h"

namespace {

using bench::ResetPeak;
using bench::SilentWindow;
using bench::StatusKilobytes;

constexpr double kMegabyte = 1e6;

// The bytes of a 16 x 16 BMP, written by the codec layer.
std::string SmallPicture(const std::string& scratch) {
  std::unique_ptr<codec::Bitmap> bitmap;
  if (codec::Bitmap::Create(16, 16, codec::kPixelFormat24bppRGB, &bitmap) != codec::Status::Ok) return {};
  std::uint32_t count = 0, size = 0;
  codec::GetImageEncodersSize(&count, &size);
  std::vector<std::uint8_t> block(size + sizeof(codec::ImageCodecInfo));
  auto* list = reinterpret_cast<codec::ImageCodecInfo*>(block.data());
  if (codec::GetImageEncoders(count, size, list) != codec::Status::Ok) return {};
  for (std::uint32_t i = 0; i < count; ++i) {
    if (list[i].FormatID != codec::kImageFormatBMP) continue;
    if (codec::SaveImageToFile(*bitmap, scratch.c_str(), list[i].Clsid, nullptr) != codec::Status::Ok) return {};
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return {};
}

std::string g_root;
std::map<int, std::string> g_folders;  // file count -> folder

void BM_ScanSourceFolder(benchmark::State& bench) {
  const int files = static_cast<int>(bench.range(0));
  StampSettings settings;
  settings.SourceFolder = g_folders[files];
  SilentWindow window;
  RunState state;
  const bool reset = ResetPeak();
  const long before_kb = StatusKilobytes("VmRSS");
  for (auto _ : bench) {
    ScanSourceFolder(settings, state, window);
    if (state.FoundCount != files / 10) bench.SkipWithError("the scan missed pictures");
  }
  const long peak_kb = reset ? StatusKilobytes("VmHWM") : -1;
  bench.SetItemsProcessed(bench.iterations() * files);
  // Seconds of processor time per file (printed with an SI prefix: 10u is 10 microseconds).
  bench.counters["per_file_s"] = benchmark::Counter(
      static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  bench.counters["rss_growth_MB"] = static_cast<double>(peak_kb - before_kb) * 1024 / kMegabyte;
  bench.counters["rss_per_listed_B"] = static_cast<double>(peak_kb - before_kb) * 1024 / (files / 10);
}
BENCHMARK(BM_ScanSourceFolder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pictora-bench-scan-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  g_root = pattern;
  const std::string picture = SmallPicture(g_root + "/picture.bmp");
  if (picture.empty()) {
    std::fprintf(stderr, "bench_scan: cannot write the small picture\n");
    return 1;
  }
  for (int files : {1000, 10000}) {
    const std::string folder = g_root + "/in" + std::to_string(files);
    std::filesystem::create_directory(folder);
    for (int i = 0; i < files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/f%05d.bmp", i);
      std::ofstream(folder + name, std::ios::binary) << (i % 10 == 0 ? picture : std::string(64, 'x'));
    }
    g_folders[files] = folder;
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
  return 0;
}
