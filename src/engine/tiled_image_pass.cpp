#include "engine/bitmap_selection.h"
#include "engine/image_overlay_pass.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "platform/codec/guid.h"

std::unique_ptr<ImageOverlayPass> BeginTiledImagePass(const StampSettings& settings) {
  // Tiling honours fractions of a degree.
  auto pass = BeginImageOverlayPass(settings, TurnAngle(settings.Angle));
  if (!pass) return nullptr;
  pass->Steps = TiledImageSteps(pass->OverlayWidth, pass->OverlayHeight, settings.Angle);
  return pass;
}

FileOutcome StampTiledImageFile(ImageOverlayPass& pass, const std::string& name) {
  pass.FileImage.Load(SourcePathOf(pass.SourceFolder, name).c_str());
  FileOutcome outcome;
  outcome.Width = pass.FileImage.GetWidth();
  outcome.Height = pass.FileImage.GetHeight();
  {
    BitmapSelection image(*pass.ImageDc, pass.FileImage);
    if (image.Selected()) {
      const std::int64_t x_end = std::int64_t{outcome.Width} + pass.Steps.Horizontal;
      const std::int64_t y_end = std::int64_t{outcome.Height} + pass.Steps.Vertical;
      for (std::int64_t x = 0; x < x_end; x += pass.Steps.Horizontal) {
        for (std::int64_t y = 0; y < y_end; y += pass.Steps.Vertical) {
          pass.ImageDc->SetWorldTransform(pass.Identity);
          pass.ImageDc->SetViewportOrgEx(static_cast<int>(x), static_cast<int>(y), nullptr);
          pass.ImageDc->SetWorldTransform(pass.Turn);
          gdi::AlphaBlend(*pass.ImageDc, 0, 0, pass.OverlayWidth, pass.OverlayHeight, *pass.OverlayDc, 0, 0,
                          pass.OverlayWidth, pass.OverlayHeight, pass.Blend);
        }
      }
      outcome.Saved = pass.FileImage.Save(OutputPathOf(pass.TargetFolder, kPrefixImage, name).c_str(),
                                          codec::kGuidNull);
    }
  }
  pass.FileImage.Destroy();
  return outcome;
}

int StampTiledImage(const StampSettings& settings, RunState& state, StampWindow& window, int jobs) {
  window.SetProgress(0);
  if (!RunPasses(jobs, state, window, [&] { return BeginTiledImagePass(settings); }, StampTiledImageFile)) {
    ReportUnreadableOverlay(window);
    return 0;
  }
  return 1;
}
