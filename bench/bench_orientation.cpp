// Turning a 24-megapixel photograph upright, per orientation: 2-4 in place, 5-8 through one new
// bitmap. Time per picture; "MB/s" counts the picture's pixel bytes.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/orient_upright.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

void BM_TurnUpright(benchmark::State& state) {
  const int orientation = static_cast<int>(state.range(0));
  const auto format = state.range(1) == 24 ? codec::kPixelFormat24bppRGB : codec::kPixelFormat32bppARGB;
  double bytes = 0;
  for (auto _ : state) {
    // The turn changes its bitmap, so every iteration starts from a new one, made while the clock
    // is stopped.
    state.PauseTiming();
    std::unique_ptr<codec::Bitmap> bitmap;
    codec::Bitmap::Create(kWidth, kHeight, format, &bitmap);
    bitmap->Metadata().orientation = orientation;
    // Read before the turn, which may leave a bitmap with another stride behind the pointer. At 24
    // bits, 6000 x 3 x 4000 is 72 MB before any row padding.
    bytes = static_cast<double>(bitmap->Stride()) * kHeight;
    state.ResumeTiming();
    if (codec::TurnUpright(&bitmap) != codec::Status::Ok) state.SkipWithError("failed");
    benchmark::DoNotOptimize(bitmap->Scan0());
    // Freeing the picture stays out of the measured time too.
    state.PauseTiming();
    bitmap.reset();
    state.ResumeTiming();
  }
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Seven orientations at two depths give 14 runs.
BENCHMARK(BM_TurnUpright)
    ->ArgsProduct({{2, 3, 4, 5, 6, 7, 8}, {24, 32}})
    ->ArgNames({"orientation", "bpp"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
