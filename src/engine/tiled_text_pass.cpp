// The tiled text overlay: copies of the stamp over the whole image, turned by the angle with its
// tenths, in a grid whose turned boxes touch.
#include "engine/bitmap_selection.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/streamed_file_step.h"
#include "engine/text_overlay_pass.h"
#include "engine/truncate.h"

std::unique_ptr<TextOverlayPass> BeginTiledTextPass(const StampSettings& settings) {
  auto pass = BeginTextOverlayPass(settings, TruncToInt(settings.Angle * 10.0), settings.Angle);
  pass->InkLayer = true;
  return pass;
}

namespace {

// The band stamp of a W x H picture: on a copy of each band, every copy of the grid whose ink
// reaches the band's rows, drawn where it lies on the whole picture and in the same order
// (coat after coat, column after column), then the band blended whole.
StreamedJpegStamp::BandStamp TiledTextBands(TextOverlayPass& pass, int W, int H) {
  const TextStamp& stamp = TextStampFor(pass, W);
  // The ink of one copy with its box at (0, 0); every grid point is a whole pixel, so a copy's
  // ink lies at that box moved by its point. A pixel more each way is kept for rounding.
  constexpr int kReach = 1;
  const gdi::RECT ink = StampInkBox(*pass.TextDc, stamp, pass.Layout, 0, 0);
  return [&pass, &stamp, ink, W, H](CRasterImage& band, CRasterImage& scratch, int top, int rows) {
    if (FAILED(StreamedJpegStamp::CopyPixels(band, scratch))) return false;
    BitmapSelection base(*pass.BaseDc, band);
    BitmapSelection text(*pass.TextDc, scratch);
    if (!base.Selected() || !text.Selected()) return false;
    const std::int64_t x_end = std::int64_t{W} + stamp.Steps.Horizontal;
    const std::int64_t y_end = std::int64_t{H} + stamp.Steps.Vertical;
    const std::int64_t band_top = top, band_bottom = std::int64_t{top} + rows;
    for (std::size_t coat = 0; coat < pass.Layout.Coats.size(); ++coat) {
      ApplyCoat(*pass.TextDc, pass.Layout.Coats[coat]);
      for (std::int64_t x = 0; x < x_end; x += stamp.Steps.Horizontal)
        for (std::int64_t y = 0; y < y_end; y += stamp.Steps.Vertical) {
          if (y + ink.bottom + kReach <= band_top || y + ink.top - kReach >= band_bottom) continue;
          DrawCoat(*pass.TextDc, stamp, pass.Layout, coat, static_cast<int>(x), static_cast<int>(y - top));
        }
    }
    gdi::AlphaBlend(*pass.BaseDc, 0, 0, W, rows, *pass.TextDc, 0, 0, W, rows, ConstantBlend(pass.Alpha));
    return true;
  };
}

}  // namespace

FileOutcome StampTiledTextFile(TextOverlayPass& pass, const FileNode& file) {
  const BandStampFor bands = [&pass](int W, int H) { return TiledTextBands(pass, W, H); };
  if (std::optional<FileOutcome> done = StampFileStreamed(StreamedTextFile(pass, file), bands))
    return *done;
  return StampTextFile(pass, file, [](TextOverlayPass& pass, int W, int H, gdi::POINT) {
    const TextStamp& stamp = TextStampFor(pass, W);
    // Each stamp turns about its box's top-left corner on the grid point; the grid runs one step
    // past the right and bottom edges so turned copies reach into the last band. The bounds are
    // summed in 64 bits; the grid points themselves always fit an int. Coat after coat, so that
    // no copy's shadow or outline lies over a neighbour's text.
    const std::int64_t x_end = std::int64_t{W} + stamp.Steps.Horizontal;
    const std::int64_t y_end = std::int64_t{H} + stamp.Steps.Vertical;
    for (std::size_t coat = 0; coat < pass.Layout.Coats.size(); ++coat) {
      ApplyCoat(*pass.TextDc, pass.Layout.Coats[coat]);
      for (std::int64_t x = 0; x < x_end; x += stamp.Steps.Horizontal)
        for (std::int64_t y = 0; y < y_end; y += stamp.Steps.Vertical)
          DrawCoat(*pass.TextDc, stamp, pass.Layout, coat, static_cast<int>(x), static_cast<int>(y));
    }
    // Every cell is drawn opaque first, so the whole grid costs one blend.
    gdi::AlphaBlend(*pass.BaseDc, 0, 0, W, H, *pass.TextDc, 0, 0, W, H, ConstantBlend(pass.Alpha));
  });
}

int StampTiledText(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  window.SetProgress(0);
  const bool lend = LendsJobsToFiles(jobs, state);
  RunPasses(
      jobs, state, window,
      [&] {
        auto pass = BeginTiledTextPass(settings);
        if (pass) pass->LendJobs = lend;
        return pass;
      },
      StampTiledTextFile);
  return 1;  // a text pass has no early exit
}
