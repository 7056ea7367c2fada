// A single text on one photograph-like 24-megapixel (6000 × 4000) JPEG, baseline q92 4:2:0 with
// standard Huffman tables, JPEG to JPEG: the in-place copy (JpegCopies kAuto) against the pixel
// path (kPixels), and the two floors in the same process: a decode and an encode of the whole
// picture (the codec's own, as the pixel path does them), and reading and writing every
// coefficient with libjpeg (what `jpegtran -copy all` does). CPU time per file, the copy's size
// against the source's, and each one's peak resident memory.
#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/run_state.h"
#include "engine/stamp_pass.h"
#include "engine/stamp_settings.h"
#include "platform/codec/codec.h"

namespace {

using bench::ResetPeak;
using bench::SilentWindow;
using bench::StatusKilobytes;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegabyte = 1e6;

std::string g_root;

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Photograph-like content: smooth shapes with fine grain, so that the file codes at about the
// 0.25 bytes per pixel of the photographs of bench/compare.sh.
bool WriteInput(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 92, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(kWidth) * 3);
  unsigned seed = 1;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = static_cast<int>(seed >> 28) - 8;
      for (int c = 0; c < 3; ++c) {
        const double shape = 90 * std::sin(x * 0.0021 * (c + 1) + y * 0.0013) * std::cos(y * 0.0017 - x * 0.0009 * c);
        row[3 * x + c] = static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, 128 + shape + grain))));
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

void Report(benchmark::State& bench, const std::string& output) {
  bench.SetItemsProcessed(bench.iterations());
  bench.counters["peak_rss_MB"] = static_cast<double>(StatusKilobytes("VmHWM")) * 1024 / kMegabyte;
  bench.counters["size_x_source"] =
      static_cast<double>(SizeOf(output)) / static_cast<double>(SizeOf(g_root + "/in/photo.jpg"));
}

// path 0: in place (JpegCopies kAuto); 1: the pixel path (kPixels).
void BM_SingleTextJpeg24MP(benchmark::State& bench) {
  StampSettings settings;
  settings.SourceFolder = g_root + "/in";
  settings.TargetFolder = g_root + "/out";
  settings.OverlayText = "Pictora 水印";
  settings.JpegCopies = bench.range(0) == 0 ? JpegPath::kAuto : JpegPath::kPixels;
  SilentWindow window;
  RunState state;
  state.FileListHead = std::make_unique<FileNode>();
  state.FileListHead->Next = std::make_unique<FileNode>();
  state.FileListHead->Next->Name = "photo.jpg";
  state.FoundCount = 1;
  ResetPeak();
  for (auto _ : bench) {
    state.StampedCount = state.FailedCount = 0;
    benchmark::DoNotOptimize(StampSingleText(settings, state, window, 1));
    if (state.StampedCount != 1) bench.SkipWithError("the file was not stamped");
  }
  Report(bench, g_root + "/out/Text_photo.jpg");
}
BENCHMARK(BM_SingleTextJpeg24MP)->ArgName("pixels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The decode and encode floor: the whole picture through the codec, no stamp, no atomic save.
void BM_DecodeEncodeFloor24MP(benchmark::State& bench) {
  codec::Guid jpeg;
  codec::FindEncoderByDescription(u"JPEG", &jpeg);
  const std::string output = g_root + "/out/floor.jpg";
  ResetPeak();
  for (auto _ : bench) {
    std::unique_ptr<codec::Bitmap> bitmap;
    if (codec::CreateBitmapFromFile((g_root + "/in/photo.jpg").c_str(), &bitmap) != codec::Status::Ok ||
        codec::SaveImageToFile(*bitmap, output.c_str(), jpeg, nullptr) != codec::Status::Ok)
      bench.SkipWithError("decode or encode failed");
  }
  Report(bench, output);
}
BENCHMARK(BM_DecodeEncodeFloor24MP)->Unit(benchmark::kMillisecond)->Iterations(5);

// The coefficient floor: every coefficient read and written again with libjpeg, the markers
// copied, as `jpegtran -copy all` does.
void BM_CoefficientFloor24MP(benchmark::State& bench) {
  const std::string output = g_root + "/out/coefficients.jpg";
  ResetPeak();
  for (auto _ : bench) {
    std::FILE* in = std::fopen((g_root + "/in/photo.jpg").c_str(), "rb");
    std::FILE* out = std::fopen(output.c_str(), "wb");
    jpeg_decompress_struct source;
    jpeg_compress_struct copy;
    jpeg_error_mgr source_errors, copy_errors;
    source.err = jpeg_std_error(&source_errors);
    copy.err = jpeg_std_error(&copy_errors);
    jpeg_create_decompress(&source);
    jpeg_create_compress(&copy);
    jpeg_stdio_src(&source, in);
    for (int m = 0; m < 16; ++m) jpeg_save_markers(&source, JPEG_APP0 + m, 0xFFFF);
    jpeg_save_markers(&source, JPEG_COM, 0xFFFF);
    jpeg_read_header(&source, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
    jpeg_copy_critical_parameters(&source, &copy);
    jpeg_stdio_dest(&copy, out);
    jpeg_write_coefficients(&copy, coefficients);
    for (jpeg_saved_marker_ptr m = source.marker_list; m != nullptr; m = m->next)
      jpeg_write_marker(&copy, m->marker, m->data, m->data_length);
    jpeg_finish_compress(&copy);
    jpeg_finish_decompress(&source);
    jpeg_destroy_compress(&copy);
    jpeg_destroy_decompress(&source);
    std::fclose(in);
    std::fclose(out);
  }
  Report(bench, output);
}
BENCHMARK(BM_CoefficientFloor24MP)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pictora-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  g_root = pattern;
  std::filesystem::create_directory(g_root + "/in");
  std::filesystem::create_directory(g_root + "/out");
  if (!WriteInput(g_root + "/in/photo.jpg")) {
    std::fprintf(stderr, "bench_jpeg_in_place: cannot write the 24 MP input\n");
    return 1;
  }
  const double bytes = static_cast<double>(SizeOf(g_root + "/in/photo.jpg"));
  std::printf("input: %dx%d, %.2f MB\n", kWidth, kHeight, bytes / kMegabyte);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
  return 0;
}
