// The single text overlay: the text once per image, at the placement of its box, turned by whole
// degrees when the angle edit is enabled.
#include <algorithm>
#include <cmath>

#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/text_overlay_pass.h"
#include "engine/truncate.h"

std::unique_ptr<TextOverlayPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled) {
  // Only whole degrees turn a single text; placement still corrects with the exact angle.
  const int effective_angle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  auto pass = BeginTextOverlayPass(settings, ClampToInt(std::int64_t{10} * effective_angle));
  pass->Placement = PlacementQueryFor(settings, angle_edit_enabled);
  return pass;
}

FileOutcome StampSingleTextFile(TextOverlayPass& pass, const std::string& name) {
  return StampTextFile(pass, name, [](TextOverlayPass& pass, int W, int H) {
    PlacementQuery query = pass.Placement;
    query.ImageWidth = W;
    query.ImageHeight = H;
    const gdi::POINT at = ComputePlacement(query, pass.Extent.cx, pass.Extent.cy);
    pass.TextDc->TextOut(at.x, at.y, pass.Text.data(), static_cast<int>(pass.Text.size()));

    const gdi::BLENDFUNCTION blend = ConstantBlend(pass.Alpha);
    if (std::fabs(pass.Angle) < 1.0) {
      // Unturned: only the text cell and its margin differ between the copies.
      const std::int64_t left = std::max<std::int64_t>(std::int64_t{at.x} - kTextBlendMargin, 0);
      const std::int64_t top = std::max<std::int64_t>(std::int64_t{at.y} - kTextBlendMargin, 0);
      const std::int64_t right = std::min<std::int64_t>(std::int64_t{at.x} + pass.Extent.cx + kTextBlendMargin, W);
      const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{at.y} + pass.Extent.cy + kTextBlendMargin, H);
      if (right > left && bottom > top) {
        const int l = static_cast<int>(left), t = static_cast<int>(top);
        const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
        gdi::AlphaBlend(*pass.BaseDc, l, t, w, h, *pass.TextDc, l, t, w, h, blend);
      }
    } else {
      // A turned text's extent no longer says where its pixels lie: blend the whole image.
      gdi::AlphaBlend(*pass.BaseDc, 0, 0, W, H, *pass.TextDc, 0, 0, W, H, blend);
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
