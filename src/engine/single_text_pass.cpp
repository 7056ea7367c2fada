#include "engine/single_text_pass.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/bitmap_selection.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/truncate.h"
#include "platform/codec/guid.h"

std::unique_ptr<SingleTextPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled) {
  auto pass = std::make_unique<SingleTextPass>();
  pass->SourceFolder = settings.SourceFolder;
  pass->TargetFolder = settings.TargetFolder;
  pass->Text = settings.OverlayText;
  pass->Angle = settings.Angle;
  pass->Placement.PlacementMode = settings.PlacementMode;
  pass->Placement.AnchorCell = settings.AnchorCell;
  pass->Placement.ExactX = settings.ExactX;
  pass->Placement.ExactY = settings.ExactY;
  pass->Placement.Angle = settings.Angle;
  pass->Placement.AngleEditEnabled = angle_edit_enabled;

  // Only whole degrees turn a single text; placement still corrects with the exact angle.
  pass->EffectiveAngle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  pass->Alpha = AlphaFromTransparency(settings.Transparency);

  pass->WindowDc = gdi::Dc::GetDC();
  pass->BaseDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());
  pass->TextDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());

  gdi::LOGFONT description;
  gdi::GetObject(settings.TextFont, sizeof description, &description);
  description.lfEscapement = ClampToInt(std::int64_t{10} * pass->EffectiveAngle);
  description.lfOrientation = description.lfEscapement;
  pass->OverlayFont = gdi::CreateFontIndirect(description);

  // The context keeps one logical unit per pixel, so the text has the same pixel size on every
  // image whatever its resolution.
  pass->PreviousFont = pass->TextDc->SelectObject(pass->OverlayFont);
  pass->TextDc->SetBkMode(gdi::TRANSPARENT);
  pass->TextDc->SetTextColor(settings.TextColor);
  pass->TextDc->GetTextExtentPoint32(pass->Text.data(), static_cast<int>(pass->Text.size()), &pass->Extent);
  return pass;
}

FileOutcome StampSingleTextFile(SingleTextPass& pass, const std::string& name) {
  const std::string source = SourcePathOf(pass.SourceFolder, name);
  pass.BaseCopy.Load(source.c_str());
  pass.TextCopy.Load(source.c_str());

  FileOutcome outcome;
  bool drawn = false;
  outcome.Width = pass.BaseCopy.GetWidth();
  outcome.Height = pass.BaseCopy.GetHeight();
  {
    BitmapSelection base(*pass.BaseDc, pass.BaseCopy);
    auto text = std::make_optional<BitmapSelection>(*pass.TextDc, pass.TextCopy);
    // Both copies must hold the file: a file that vanished between the two decodes fails like
    // one that vanished before, rather than being saved unstamped.
    if (base.Selected() && text->Selected()) {
      const int W = outcome.Width, H = outcome.Height;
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
        const std::int64_t right =
            std::min<std::int64_t>(std::int64_t{at.x} + pass.Extent.cx + kTextBlendMargin, W);
        const std::int64_t bottom =
            std::min<std::int64_t>(std::int64_t{at.y} + pass.Extent.cy + kTextBlendMargin, H);
        if (right > left && bottom > top) {
          const int l = static_cast<int>(left), t = static_cast<int>(top);
          const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
          gdi::AlphaBlend(*pass.BaseDc, l, t, w, h, *pass.TextDc, l, t, w, h, blend);
        }
      } else {
        // A turned text's extent no longer says where its pixels lie: blend the whole image.
        gdi::AlphaBlend(*pass.BaseDc, 0, 0, W, H, *pass.TextDc, 0, 0, W, H, blend);
      }
      drawn = true;
    }
    // The text copy has served once it is blended: releasing it before the save keeps the
    // encoder's working copy from coming on top of two decoded images.
    text.reset();
    pass.TextCopy.Destroy();
    if (drawn)
      outcome.Saved = pass.BaseCopy.Save(OutputPathOf(pass.TargetFolder, kPrefixText, name).c_str(),
                                         codec::kGuidNull);
  }
  pass.BaseCopy.Destroy();
  return outcome;
}

SingleTextPass::~SingleTextPass() {
  if (TextDc && PreviousFont) TextDc->SelectObject(PreviousFont);
  WindowDc.reset();
  BaseDc.reset();
  TextDc.reset();
  BaseCopy.Destroy();
  TextCopy.Destroy();
  if (OverlayFont) gdi::DeleteObject(OverlayFont);
}

int StampSingleText(const StampSettings& settings, RunState& state, StampWindow& window, int jobs) {
  const bool angle_edit_enabled = window.IsAngleEditEnabled();
  window.SetProgress(0);
  RunPasses(jobs, state, window, [&] { return BeginSingleTextPass(settings, angle_edit_enabled); },
            StampSingleTextFile);
  return 1;  // a text pass has no early exit
}
