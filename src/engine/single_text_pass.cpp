// The single text overlay: the text once per image, at the placement of its box, turned by whole
// degrees when the angle edit is enabled, and blended over its ink alone.
#include <algorithm>

#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/text_overlay_pass.h"
#include "engine/truncate.h"

std::unique_ptr<TextOverlayPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled) {
  // Only whole degrees turn a single text; placement still corrects with the exact angle.
  const int effective_angle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  auto pass = BeginTextOverlayPass(settings, ClampToInt(std::int64_t{10} * effective_angle), settings.Angle);
  pass->Placement = PlacementQueryFor(settings, angle_edit_enabled);
  return pass;
}

FileOutcome StampSingleTextFile(TextOverlayPass& pass, const FileNode& file) {
  return StampTextFile(pass, file, [](TextOverlayPass& pass, int W, int H) {
    const TextStamp& stamp = TextStampFor(pass, W);
    PlacementQuery query = pass.Placement;
    query.ImageWidth = W;
    query.ImageHeight = H;
    query.Margin = pass.Margin.For(W, H);
    const gdi::POINT at = ComputePlacement(query, stamp.Box.cx, stamp.Box.cy);

    // The blended rectangle: wherever a coat of a line puts ink, turned or not (overhangs of
    // italic and wide glyphs included), clipped to the picture. Outside it the two copies hold
    // the same pixels, so nothing else would change.
    const gdi::RECT ink = StampInkBox(*pass.TextDc, stamp, pass.Layout, at.x, at.y);
    const gdi::RECT blend{std::max(ink.left, 0), std::max(ink.top, 0), std::min(ink.right, W), std::min(ink.bottom, H)};

    for (std::size_t coat = 0; coat < pass.Layout.Coats.size(); ++coat) {
      ApplyCoat(*pass.TextDc, pass.Layout.Coats[coat]);
      DrawCoat(*pass.TextDc, stamp, pass.Layout, coat, at.x, at.y);
    }
    if (blend.right > blend.left && blend.bottom > blend.top) {
      const int w = blend.right - blend.left, h = blend.bottom - blend.top;
      gdi::AlphaBlend(*pass.BaseDc, blend.left, blend.top, w, h, *pass.TextDc, blend.left, blend.top, w, h,
                      ConstantBlend(pass.Alpha));
    }
  });
}

int StampSingleText(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  const bool angle_edit_enabled = window.IsAngleEditEnabled();
  window.SetProgress(0);
  RunPasses(jobs, state, window, [&] { return BeginSingleTextPass(settings, angle_edit_enabled); },
            StampSingleTextFile);
  return 1;  // a text pass has no early exit
}
