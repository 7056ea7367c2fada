// A single-text pass over one 24-megapixel (6000 × 4000) JPEG: time per file, and the peak
// resident memory of the pass against the budget of 2.5 decoded copies plus the overlay plus
// 40 MB of fixed cost.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "engine/stamp_pass.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "bench_support.h"
#include "platform/codec/codec.h"

namespace {

using bench::ResetPeak;
using bench::SilentWindow;
using bench::StatusKilobytes;

// Times a single-text pass over one generated picture and checks the memory it takes. main puts a
// temporary folder's path in g_root, has WriteInput encode the JPEG there, and only then resets
// the peak and starts the benchmarks, which build their source and target paths from g_root. Each
// iteration runs StampSingleText on that one file. Afterwards main sets the peak of all the passes
// against the budget and deletes the folder.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegabyte = 1e6;

// Returns false if the bitmap cannot be made, no JPEG encoder is listed or the save fails. The
// bitmap is released on return, before main resets the peak.
bool WriteInput(const std::string& path) {
  std::unique_ptr<codec::Bitmap> bitmap;
  if (codec::Bitmap::Create(kWidth, kHeight, codec::kPixelFormat24bppRGB, &bitmap) != codec::Status::Ok) return false;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bitmap->Row(y);
    for (int x = 0; x < kWidth; ++x) {
      // Blue ramps across and green down, each from 0 to 254 (x = 5999 gives 5999 * 255 / 6000 =
      // 254); the exclusive or in red differs between neighbours and gives the encoder fine
      // detail.
      row[3 * x] = static_cast<std::uint8_t>(x * 255 / kWidth);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / kHeight);
      row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
    }
  }
  std::uint32_t count = 0, size = 0;
  codec::GetImageEncodersSize(&count, &size);
  std::vector<std::uint8_t> block(size + sizeof(codec::ImageCodecInfo));
  auto* list = reinterpret_cast<codec::ImageCodecInfo*>(block.data());
  if (codec::GetImageEncoders(count, size, list) != codec::Status::Ok) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (list[i].FormatID == codec::kImageFormatJPEG)
      return codec::SaveImageToFile(*bitmap, path.c_str(), list[i].Clsid, nullptr) == codec::Status::Ok;
  return false;
}

std::string g_root;

// fitted 0: the program's own stamp; 1: the stamp fitted to the picture (30% of its width, a
// 3% margin, an outline of 2 and a blurred shadow), which renders its font and coats once for the
// picture's width.
void BM_SingleTextPass24MP(benchmark::State& bench) {
  StampSettings settings;
  settings.SourceFolder = g_root + "/in";
  settings.TargetFolder = g_root + "/out";
  settings.OverlayText = "Pictora 水印";
  settings.AnchorCell = 8;
  if (bench.range(0) == 1) {
    settings.SizePercent = 30;
    settings.MarginPercent = 3;
    settings.OutlineWidth = 2;
    settings.Shadow = true;
    settings.ShadowX = settings.ShadowY = 4;
    settings.ShadowBlur = 6;
  }
  SilentWindow window;
  RunState state;
  state.FileListHead = std::make_unique<FileNode>();
  // The head node gets no name here; the picture hangs on its Next.
  state.FileListHead->Next = std::make_unique<FileNode>();
  state.FileListHead->Next->Name = "photo.jpg";
  state.FoundCount = 1;
  for (auto _ : bench) {
    // The test below expects exactly 1, so no count may carry over from the previous iteration.
    state.StampedCount = state.FailedCount = 0;
    benchmark::DoNotOptimize(StampSingleText(settings, state, window, 1));
    if (state.StampedCount != 1) bench.SkipWithError("the file was not stamped");
  }
  bench.SetItemsProcessed(bench.iterations());
  // VmHWM is a high-water mark that main resets once, before the benchmarks, so in a full run the
  // figure for fitted 1 also covers the fitted 0 passes.
  bench.counters["peak_rss_MB"] = static_cast<double>(StatusKilobytes("VmHWM")) * 1024 / kMegabyte;
}
BENCHMARK(BM_SingleTextPass24MP)->ArgName("fitted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pictora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  g_root = pattern;
  std::filesystem::create_directory(g_root + "/in");
  std::filesystem::create_directory(g_root + "/out");
  if (!WriteInput(g_root + "/in/photo.jpg")) {
    std::fprintf(stderr, "bench_pass: cannot write the 24 MP input\n");
    return 1;
  }

  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const bool reset = ResetPeak();
  const long baseline_kb = StatusKilobytes("VmRSS");

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const double decoded = static_cast<double>(kWidth) * kHeight * 3 / kMegabyte;  // one 24-bit copy
  // 6000 * 4000 * 3 bytes are 72 MB, so the budget is 2.5 * 72 + 0 + 40 = 220 MB.
  const double budget = 2.5 * decoded + 0.0 /* a text overlay holds no picture */ + 40.0;
  // Without a reset the fallback is ru_maxrss, which covers the process's whole life, WriteInput's
  // bitmap included, and so can exceed what the passes need.
  const double peak = reset ? static_cast<double>(StatusKilobytes("VmHWM")) * 1024 / kMegabyte
                            : static_cast<double>(after.ru_maxrss) * 1024 / kMegabyte;
  std::printf("\nsingle-text pass, %dx%d JPEG (one decoded copy %.0f MB)\n", kWidth, kHeight, decoded);
  std::printf("  resident before the pass: %.1f MB\n", static_cast<double>(baseline_kb) * 1024 / kMegabyte);
  std::printf("  peak resident during the pass (%s): %.1f MB\n", reset ? "VmHWM after reset" : "ru_maxrss", peak);
  std::printf("  budget 2.5 x %.0f + overlay 0 + 40 = %.0f MB: %s\n", decoded, budget,
              peak <= budget ? "within" : "OVER");
  std::printf("  ru_maxrss before/after: %.1f / %.1f MB\n", static_cast<double>(before.ru_maxrss) * 1024 / kMegabyte,
              static_cast<double>(after.ru_maxrss) * 1024 / kMegabyte);

  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
  return 0;
}
