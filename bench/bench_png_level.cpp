// PNG output: time and size at zlib levels 1, 3 and 6, over a generated photograph, a generated
// overlay picture (flat colours, soft edges, alpha) and the desktop's nature photographs (when
// installed) re-encoded as PNG. Counters: "bytes" is the output size of one pass over the set,
// "ratio" that size over the raw pixel bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/format_codecs.h"

namespace {

using Pictures = std::vector<std::unique_ptr<codec::Bitmap>>;

// Smooth light, a few soft shapes, fine texture and sensor noise: what a camera delivers.
std::unique_ptr<codec::Bitmap> GeneratedPhoto(int width, int height) {
  std::unique_ptr<codec::Bitmap> b;
  codec::Bitmap::Create(width, height, codec::kPixelFormat24bppRGB, &b);
  // The fixed seed makes the same picture on every run, so output sizes can be compared between
  // runs.
  std::uint32_t seed = 12345;
  auto noise = [&seed]() {
    // Unsigned arithmetic wraps at 32 bits, as this generator needs. The top byte is used because
    // the low bits of such a generator repeat quickly; it is reduced to -3..3, so a top byte of 10
    // gives 0.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 24) % 7) - 3;
  };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b->Row(y);
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      const double sky = 0.5 + 0.5 * std::sin(3.1 * u + 1.7 * v);
      const double texture = std::sin(x * 0.37) * std::cos(y * 0.29) * 12.0 + std::sin((x + y) * 0.05) * 20.0;
      const double shade[3] = {60 + 120 * sky, 90 + 100 * v, 140 + 80 * (1 - u)};
      for (int c = 0; c < 3; ++c) {
        // The channels take one third, two thirds and all of the texture, which lies within
        // -32..32. With these constants the third channel peaks at 220 + 32 + 3 = 255; the clamp
        // matters once they are raised, since the cast would wrap.
        const int value = static_cast<int>(shade[c] + texture * (c + 1) / 3.0) + noise();
        row[3 * x + c] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
      }
    }
  }
  return b;
}

// A logo-like overlay: flat colours with anti-aliased round edges and transparency around.
std::unique_ptr<codec::Bitmap> GeneratedOverlay(int width, int height) {
  std::unique_ptr<codec::Bitmap> b;
  codec::Bitmap::Create(width, height, codec::kPixelFormat32bppARGB, &b);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b->Row(y);
    for (int x = 0; x < width; ++x) {
      const double dx = x - width * 0.3, dy = y - height * 0.5;
      // Distance inside the rim, cut to 0..1, gives a one-pixel soft edge. At 800 x 400 the radius
      // is 160, so a pixel 159.5 from the centre gets 0.5 and an alpha of 127.
      const double disc = std::clamp(height * 0.4 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
      // Stripes 24 rows high alternate with gaps of 24, so rows 0-23 are drawn and 24-47 are not.
      const bool bar = x > width * 0.55 && x < width * 0.95 && (y / 24) % 2 == 0;
      std::uint8_t* p = row + 4 * x;
      if (bar) {
        p[0] = 40, p[1] = 40, p[2] = 200, p[3] = 255;
      } else {
        // Pixels outside the disc keep its colour and differ only in their alpha of 0.
        p[0] = 230, p[1] = 160, p[2] = 20, p[3] = static_cast<std::uint8_t>(disc * 255);
      }
    }
  }
  return b;
}

// Loaded once, on the first call, and kept for all levels. A missing folder yields an empty set,
// not an exception, and files that do not decode are left out.
const Pictures& Photos() {
  static const Pictures photos = [] {
    Pictures out;
    const std::filesystem::path folder = "/usr/share/backgrounds/mate/nature";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() != ".jpg") continue;
      std::unique_ptr<codec::Bitmap> b;
      if (codec::CreateBitmapFromFile(entry.path().c_str(), &b) == codec::Status::Ok) out.push_back(std::move(b));
    }
    return out;
  }();
  return photos;
}

// Built on first use, before EncodeSet starts its timed loop, so generating the picture is not
// measured.
const Pictures& Generated() {
  static const Pictures pictures = [] {
    Pictures out;
    out.push_back(GeneratedPhoto(1920, 1280));
    return out;
  }();
  return pictures;
}

const Pictures& Overlays() {
  static const Pictures pictures = [] {
    Pictures out;
    out.push_back(GeneratedOverlay(800, 400));
    return out;
  }();
  return pictures;
}

void EncodeSet(benchmark::State& state, const Pictures& pictures) {
  // An empty set is skipped here, which also keeps the ratio below from dividing by zero.
  if (pictures.empty()) {
    state.SkipWithError("no pictures");
    return;
  }
  const int level = static_cast<int>(state.range(0));
  double raw = 0, bytes = 0;
  // Counts whole rows by stride, so any row padding is part of the raw size.
  for (const auto& p : pictures) raw += static_cast<double>(p->Stride()) * p->Height();
  for (auto _ : state) {
    // Restarted per iteration, so the counter holds one pass over the set and not the sum of all
    // passes.
    bytes = 0;
    for (const auto& p : pictures) {
      char* buffer = nullptr;
      std::size_t size = 0;
      // The stream grows a heap buffer owned by the caller. `buffer` and `size` are only settled
      // once the stream is flushed or closed, so fclose must come before both the free and the
      // reading of the size.
      std::FILE* file = open_memstream(&buffer, &size);
      if (codec::EncodePngWithLevel(*p, level, file) != codec::Status::Ok) state.SkipWithError("encode failed");
      std::fclose(file);
      std::free(buffer);
      bytes += static_cast<double>(size);
    }
  }
  state.counters["bytes"] = bytes;
  state.counters["ratio"] = bytes / raw;
  // `raw` is the work of one iteration; the flag multiplies it by the iteration count before
  // dividing by time.
  state.counters["MB/s"] = benchmark::Counter(raw / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PngLevel_GeneratedPhoto(benchmark::State& state) { EncodeSet(state, Generated()); }
void BM_PngLevel_GeneratedOverlay(benchmark::State& state) { EncodeSet(state, Overlays()); }
void BM_PngLevel_NaturePhotos(benchmark::State& state) { EncodeSet(state, Photos()); }

BENCHMARK(BM_PngLevel_GeneratedPhoto)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLevel_GeneratedOverlay)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
// Two fixed iterations bound the time spent on a set whose size depends on the machine.
BENCHMARK(BM_PngLevel_NaturePhotos)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
