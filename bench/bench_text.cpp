// Speed of text output: a tiled grid of turned copies of one text over a 24-megapixel picture,
// set against one constant-alpha blend of the whole picture (what the tiled text pass paid once
// per file after drawing its grid), the whole layer's work per file on a full copy and on an
// ink layer, and the cost of rendering a text afresh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bench_support.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/ink_layer.h"

namespace {

using bench::Canvas;

constexpr int kWidth = 6000, kHeight = 4000;
const std::string kText = "Pictora 水印";

gdi::HFONT TurnedFont(int escapement) {
  gdi::LOGFONT description;
  description.lfHeight = -48;
  description.lfEscapement = description.lfOrientation = escapement;
  description.lfCharSet = gdi::DEFAULT_CHARSET;
  std::snprintf(description.lfFaceName, gdi::LF_FACESIZE, "%s", "隶书");
  return gdi::CreateFontIndirect(description);
}

// The grid of the tiled text pass: steps of the box enclosing one turned cell, so neighbouring
// cells touch, from the top-left corner to one step beyond the right and bottom edges. The
// font is selected into `dc`; returns the copies drawn, with the steps.
struct Grid {
  long long copies = 0;
  int across = 0, down = 0;
};
Grid DrawGrid(gdi::Dc& dc, double degrees) {
  gdi::SIZE extent;
  dc.GetTextExtentPoint32(kText.data(), static_cast<int>(kText.size()), &extent);
  const double theta = degrees * -0.017453292519943295;
  Grid grid;
  grid.across = std::max(1, static_cast<int>(std::fabs(std::cos(theta)) * extent.cx + std::fabs(std::sin(theta)) * extent.cy));
  grid.down = std::max(1, static_cast<int>(std::fabs(std::sin(theta)) * extent.cx + std::fabs(std::cos(theta)) * extent.cy));
  for (int x = 0; x < kWidth + grid.across; x += grid.across) {
    for (int y = 0; y < kHeight + grid.down; y += grid.down) {
      dc.TextOut(x, y, kText.data(), static_cast<int>(kText.size()));
      ++grid.copies;
    }
  }
  return grid;
}

void BM_TiledTextGrid(benchmark::State& state) {
  const double degrees = static_cast<double>(state.range(0));
  Canvas canvas(kWidth, kHeight, 24);
  canvas.dc->SelectObject(TurnedFont(static_cast<int>(degrees * 10)));
  canvas.dc->SetBkMode(gdi::TRANSPARENT);
  canvas.dc->SetTextColor(gdi::RGB(255, 255, 255));
  Grid grid;
  for (auto _ : state) {
    grid = DrawGrid(*canvas.dc, degrees);
    benchmark::ClobberMemory();
  }
  state.counters["copies"] = static_cast<double>(grid.copies);
  state.counters["step_x"] = grid.across;
  state.counters["step_y"] = grid.down;
}
BENCHMARK(BM_TiledTextGrid)->ArgName("degrees")->Arg(30)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The single blend that follows the grid: the whole text copy onto the base copy.
void BM_FullImageBlend(benchmark::State& state) {
  Canvas source(kWidth, kHeight, 24), destination(kWidth, kHeight, 24);
  gdi::BLENDFUNCTION blend;
  blend.SourceConstantAlpha = 102;
  for (auto _ : state) {
    gdi::AlphaBlend(*destination.dc, 0, 0, kWidth, kHeight, *source.dc, 0, 0, kWidth, kHeight, blend);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullImageBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the tiled text pass does per file after the decode: the text layer made (ink 0: a full
// copy of the picture's rows; ink 1: an ink layer over the picture, rows left unwritten), the
// grid drawn on it at 30°, and the layer blended back onto the picture.
void BM_TiledTextLayer(benchmark::State& state) {
  const bool ink = state.range(0) != 0;
  Canvas picture(kWidth, kHeight, 24);
  gdi::BITMAPINFO info;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biBitCount = 24;
  const std::size_t bytes = static_cast<std::size_t>(picture.bitmap->RowBytes()) * kHeight;
  const gdi::HFONT font = TurnedFont(300);
  gdi::BLENDFUNCTION blend;
  blend.SourceConstantAlpha = 102;
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> rows(new std::uint8_t[bytes]);
    if (!ink) std::memcpy(rows.get(), picture.bitmap->Bits(), bytes);
    gdi::HBITMAP layer = gdi::CreateDIBSectionOver(&info, std::move(rows), nullptr);
    if (ink) gdi::AttachInkLayer(*layer, picture.bitmap);
    auto dc = gdi::Dc::CreateCompatibleDC(nullptr);
    dc->SelectObject(layer);
    dc->SelectObject(font);
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->SetTextColor(gdi::RGB(255, 255, 255));
    DrawGrid(*dc, 30);
    gdi::AlphaBlend(*picture.dc, 0, 0, kWidth, kHeight, *dc, 0, 0, kWidth, kHeight, blend);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TiledTextLayer)->ArgName("ink")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One copy of the text shaped and rendered afresh: every iteration turns it to another tenth of
// a degree, so the rendered-text cache never answers. outline/blur: the text effect of an
// outline coat (2) or a shadow coat (2, blurred by 6), 0 for the plain text.
void BM_RenderTextAfresh(benchmark::State& state) {
  Canvas canvas(600, 600, 24);
  canvas.dc->SetBkMode(gdi::TRANSPARENT);
  canvas.dc->SetTextEffect(gdi::TextEffect{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  int escapement = 0;
  for (auto _ : state) {
    state.PauseTiming();
    canvas.dc->SelectObject(TurnedFont(escapement));
    escapement = (escapement + 7) % 3600;
    state.ResumeTiming();
    canvas.dc->TextOut(300, 300, kText.data(), static_cast<int>(kText.size()));
  }
}
BENCHMARK(BM_RenderTextAfresh)->ArgNames({"outline", "blur"})->Args({0, 0})->Args({2, 0})->Args({2, 6})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
