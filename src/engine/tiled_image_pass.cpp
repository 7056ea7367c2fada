// The tiled picture overlay: copies of the picture over the whole image, each turned by the
// angle with its fractions about its top-left corner on a grid with gaps of about 10 pixels.
#include "engine/image_overlay_pass.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"

std::unique_ptr<ImageOverlayPass> BeginTiledImagePass(const StampSettings& settings) {
  // Tiling honours fractions of a degree.
  return BeginImageOverlayPass(settings, TurnAngle(settings.Angle), settings.Angle);
}

FileOutcome StampTiledImageFile(ImageOverlayPass& pass, const FileNode& file) {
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
  if (!RunPasses(jobs, state, window, [&] { return BeginTiledImagePass(settings); }, StampTiledImageFile)) {
    ReportUnreadableOverlay(window);
    return 0;
  }
  return 1;
}
