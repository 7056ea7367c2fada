// The single picture overlay: the picture once per image, at the placement of its box, turned by
// whole degrees about its top-left corner when the angle edit is enabled.
#include "engine/image_overlay_pass.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/truncate.h"

std::unique_ptr<ImageOverlayPass> BeginSingleImagePass(const StampSettings& settings, bool angle_edit_enabled) {
  // A single picture turns by whole degrees only.
  const int effective_angle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  auto pass = BeginImageOverlayPass(settings, -static_cast<double>(effective_angle) * 0.017453292519943295,
                                    settings.Angle);
  if (!pass) return nullptr;
  pass->Placement = PlacementQueryFor(settings, angle_edit_enabled);
  return pass;
}

FileOutcome StampSingleImageFile(ImageOverlayPass& pass, const FileNode& file) {
  return StampImageFile(pass, file, [](ImageOverlayPass& pass, int W, int H) {
    if (!FitStampTo(pass, W)) return false;
    PlacementQuery query = pass.Placement;
    query.ImageWidth = W;
    query.ImageHeight = H;
    query.Margin = pass.Margin.For(W, H);
    const gdi::POINT at = ComputePlacement(query, pass.OverlayWidth, pass.OverlayHeight);
    BlendOverlayCopy(pass, at.x, at.y);
    return true;
  });
}

int StampSingleImage(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  const bool angle_edit_enabled = window.IsAngleEditEnabled();
  window.SetProgress(0);
  if (!RunPasses(jobs, state, window, [&] { return BeginSingleImagePass(settings, angle_edit_enabled); },
                 StampSingleImageFile)) {
    ReportUnreadableOverlay(window);
    return 0;
  }
  return 1;
}
