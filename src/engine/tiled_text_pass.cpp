// The tiled text overlay: copies of the stamp over the whole image, turned by the angle with its
// tenths, in a grid whose turned boxes touch.
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/text_overlay_pass.h"
#include "engine/truncate.h"

std::unique_ptr<TextOverlayPass> BeginTiledTextPass(const StampSettings& settings) {
  auto pass = BeginTextOverlayPass(settings, TruncToInt(settings.Angle * 10.0), settings.Angle);
  pass->InkLayer = true;
  return pass;
}

FileOutcome StampTiledTextFile(TextOverlayPass& pass, const FileNode& file) {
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
  RunPasses(jobs, state, window, [&] { return BeginTiledTextPass(settings); }, StampTiledTextFile);
  return 1;  // a text pass has no early exit
}
