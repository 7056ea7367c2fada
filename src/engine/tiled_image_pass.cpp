// The tiled picture overlay: copies of the picture over the whole image, each turned by the
// angle with its fractions about its top-left corner on a grid with gaps of about 10 pixels.
#include "engine/bitmap_selection.h"
#include "engine/image_overlay_pass.h"
#include "engine/jpeg_in_place_step.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"

std::unique_ptr<ImageOverlayPass> BeginTiledImagePass(const StampSettings& settings) {
  // Tiling honours fractions of a degree.
  return BeginImageOverlayPass(settings, TurnAngle(settings.Angle), settings.Angle);
}

namespace {

// The band stamp of a W x H picture: every copy of the grid whose turned box reaches the band's
// rows, blended where it lies on the whole picture and in the same order (column after column).
// A stamp that cannot be made fails the first band.
StreamedJpegStamp::BandStamp TiledImageBands(ImageOverlayPass& pass, int W, int H) {
  const bool fitted = FitStampTo(pass, W);
  // Every grid point is a whole pixel, so a copy's box is the one at (0, 0) moved by its point.
  const gdi::RECT box = TurnedOverlayBox(pass.Turn, 0, 0, pass.OverlayWidth, pass.OverlayHeight);
  return [&pass, fitted, box, W, H](CRasterImage& band, CRasterImage&, int top, int rows) {
    if (!fitted) return false;
    BitmapSelection image(*pass.ImageDc, band);
    if (!image.Selected()) return false;
    const std::int64_t x_end = std::int64_t{W} + pass.Steps.Horizontal;
    const std::int64_t y_end = std::int64_t{H} + pass.Steps.Vertical;
    const std::int64_t band_top = top, band_bottom = std::int64_t{top} + rows;
    for (std::int64_t x = 0; x < x_end; x += pass.Steps.Horizontal)
      for (std::int64_t y = 0; y < y_end; y += pass.Steps.Vertical) {
        if (y + box.bottom <= band_top || y + box.top >= band_bottom) continue;
        BlendOverlayCopy(pass, static_cast<int>(x), static_cast<int>(y - top));
      }
    return true;
  };
}

}  // namespace

FileOutcome StampTiledImageFile(ImageOverlayPass& pass, const FileNode& file) {
  const BandStampFor bands = [&pass](int W, int H) { return TiledImageBands(pass, W, H); };
  if (std::optional<FileOutcome> done = StampFileStreamed(StreamedImageFile(pass, file), bands)) return *done;
  return StampImageFile(pass, file, [](ImageOverlayPass& pass, int W, int H) {
    if (!FitStampTo(pass, W)) return false;
    // The grid runs one step past the right and bottom edges; the bounds are summed in 64 bits.
    const std::int64_t x_end = std::int64_t{W} + pass.Steps.Horizontal;
    const std::int64_t y_end = std::int64_t{H} + pass.Steps.Vertical;
    for (std::int64_t x = 0; x < x_end; x += pass.Steps.Horizontal)
      for (std::int64_t y = 0; y < y_end; y += pass.Steps.Vertical)
        BlendOverlayCopy(pass, static_cast<int>(x), static_cast<int>(y));
    return true;
  });
}

int StampTiledImage(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  window.SetProgress(0);
  const bool lend = LendsJobsToFiles(jobs, state);
  const auto begin = [&] {
    auto pass = BeginTiledImagePass(settings);
    if (pass) pass->LendJobs = lend;
    return pass;
  };
  if (!RunPasses(jobs, state, window, begin, StampTiledImageFile)) {
    ReportUnreadableOverlay(window);
    return 0;
  }
  return 1;
}
