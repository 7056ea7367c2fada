// Speed of the constant-alpha blend: a whole 24-megapixel photograph blended untransformed (the
// text renderers' case), and a 1000x500 overlay turned by 30 degrees (the picture renderers'
// case), freshly resampled and taken again from the resampled store.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench_support.h"
#include "platform/gdi/dc.h"

namespace {

using bench::Canvas;

gdi::BLENDFUNCTION Constant(std::uint8_t alpha) {
  gdi::BLENDFUNCTION blend;
  blend.SourceConstantAlpha = alpha;
  return blend;
}

void BM_UnturnedWholeImage(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  constexpr int kWidth = 6000, kHeight = 4000;
  Canvas source(kWidth, kHeight, bits), destination(kWidth, kHeight, bits);
  for (auto _ : state) {
    gdi::AlphaBlend(*destination.dc, 0, 0, kWidth, kHeight, *source.dc, 0, 0, kWidth, kHeight, Constant(128));
    benchmark::ClobberMemory();
  }
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnturnedWholeImage)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1000x500 overlay turned by 30 degrees onto a 3000x2000 picture. With `fresh` the source is
// marked changed before every blend, so each one resamples; otherwise the resampled copy is
// reused and only mixed. The rate counts the device pixels of the copy's bounding box.
void BM_TurnedOverlay(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  constexpr int kW = 1000, kH = 500;
  Canvas overlay(kW, kH, 24), destination(3000, 2000, 24);
  const double theta = -30 * 0.017453292519943295;
  gdi::XFORM turn;
  turn.eM11 = static_cast<float>(std::cos(theta));
  turn.eM12 = static_cast<float>(std::sin(theta));
  turn.eM21 = static_cast<float>(-std::sin(theta));
  turn.eM22 = static_cast<float>(std::cos(theta));
  destination.dc->SetGraphicsMode(gdi::GM_ADVANCED);
  destination.dc->SetViewportOrgEx(800, 900, nullptr);
  destination.dc->SetWorldTransform(turn);
  for (auto _ : state) {
    if (fresh) overlay.bitmap->Touch();
    gdi::AlphaBlend(*destination.dc, 0, 0, kW, kH, *overlay.dc, 0, 0, kW, kH, Constant(160));
    benchmark::ClobberMemory();
  }
  const double a = 30 * 0.017453292519943295;
  const double box = (std::cos(a) * kW + std::sin(a) * kH) * (std::sin(a) * kW + std::cos(a) * kH);
  state.counters["MP/s"] = benchmark::Counter(box / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TurnedOverlay)->ArgName("fresh")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
