#include "engine/bitmap_selection.h"
#include "engine/image_overlay_pass.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/truncate.h"
#include "platform/codec/guid.h"

std::unique_ptr<ImageOverlayPass> BeginSingleImagePass(const StampSettings& settings, bool angle_edit_enabled) {
  // A single picture turns by whole degrees only.
  const int effective_angle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  auto pass = BeginImageOverlayPass(settings, -static_cast<double>(effective_angle) * 0.017453292519943295);
  if (!pass) return nullptr;
  pass->Placement.PlacementMode = settings.PlacementMode;
  pass->Placement.AnchorCell = settings.AnchorCell;
  pass->Placement.ExactX = settings.ExactX;
  pass->Placement.ExactY = settings.ExactY;
  pass->Placement.Angle = settings.Angle;
  pass->Placement.AngleEditEnabled = angle_edit_enabled;
  return pass;
}

FileOutcome StampSingleImageFile(ImageOverlayPass& pass, const std::string& name) {
  pass.FileImage.Load(SourcePathOf(pass.SourceFolder, name).c_str());
  FileOutcome outcome;
  outcome.Width = pass.FileImage.GetWidth();
  outcome.Height = pass.FileImage.GetHeight();
  {
    BitmapSelection image(*pass.ImageDc, pass.FileImage);
    if (image.Selected()) {
      PlacementQuery query = pass.Placement;
      query.ImageWidth = outcome.Width;
      query.ImageHeight = outcome.Height;
      const gdi::POINT at = ComputePlacement(query, pass.OverlayWidth, pass.OverlayHeight);
      // The turn is about the picture's top-left corner: the viewport origin carries the
      // corner, and it is set under the identity so the turn does not move it.
      pass.ImageDc->SetWorldTransform(pass.Identity);
      pass.ImageDc->SetViewportOrgEx(at.x, at.y, nullptr);
      pass.ImageDc->SetWorldTransform(pass.Turn);
      gdi::AlphaBlend(*pass.ImageDc, 0, 0, pass.OverlayWidth, pass.OverlayHeight, *pass.OverlayDc, 0, 0,
                      pass.OverlayWidth, pass.OverlayHeight, pass.Blend);
      outcome.Saved = pass.FileImage.Save(OutputPathOf(pass.TargetFolder, kPrefixImage, name).c_str(),
                                          codec::kGuidNull);
    }
  }
  pass.FileImage.Destroy();
  return outcome;
}

int StampSingleImage(const StampSettings& settings, RunState& state, StampWindow& window, int jobs) {
  const bool angle_edit_enabled = window.IsAngleEditEnabled();
  window.SetProgress(0);
  if (!RunPasses(jobs, state, window, [&] { return BeginSingleImagePass(settings, angle_edit_enabled); },
                 StampSingleImageFile)) {
    ReportUnreadableOverlay(window);
    return 0;
  }
  return 1;
}
