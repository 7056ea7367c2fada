#include "engine/tiled_text_pass.h"

#include <optional>

#include "engine/bitmap_selection.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/truncate.h"
#include "platform/codec/guid.h"

std::unique_ptr<TiledTextPass> BeginTiledTextPass(const StampSettings& settings) {
  auto pass = std::make_unique<TiledTextPass>();
  pass->SourceFolder = settings.SourceFolder;
  pass->TargetFolder = settings.TargetFolder;
  pass->Text = settings.OverlayText;

  pass->WindowDc = gdi::Dc::GetDC();
  pass->BaseDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());
  pass->TextDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());
  pass->Alpha = AlphaFromTransparency(settings.Transparency);

  gdi::LOGFONT description;
  gdi::GetObject(settings.TextFont, sizeof description, &description);
  description.lfEscapement = TruncToInt(settings.Angle * 10.0);
  description.lfOrientation = description.lfEscapement;
  pass->OverlayFont = gdi::CreateFontIndirect(description);

  pass->PreviousFont = pass->TextDc->SelectObject(pass->OverlayFont);
  pass->TextDc->SetBkMode(gdi::TRANSPARENT);
  pass->TextDc->SetTextColor(settings.TextColor);
  pass->TextDc->GetTextExtentPoint32(pass->Text.data(), static_cast<int>(pass->Text.size()), &pass->Extent);
  pass->Steps = TiledTextSteps(pass->Extent.cx, pass->Extent.cy, settings.Angle);
  return pass;
}

FileOutcome StampTiledTextFile(TiledTextPass& pass, const std::string& name) {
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
    if (base.Selected() && text->Selected()) {
      const int W = outcome.Width, H = outcome.Height;
      const int length = static_cast<int>(pass.Text.size());
      // Each text cell turns about its top-left corner on the grid point; the grid runs one step
      // past the right and bottom edges so turned copies reach into the last band.
      // The bounds are summed in 64 bits; the grid points themselves always fit an int.
      const std::int64_t x_end = std::int64_t{W} + pass.Steps.Horizontal;
      const std::int64_t y_end = std::int64_t{H} + pass.Steps.Vertical;
      for (std::int64_t x = 0; x < x_end; x += pass.Steps.Horizontal)
        for (std::int64_t y = 0; y < y_end; y += pass.Steps.Vertical)
          pass.TextDc->TextOut(static_cast<int>(x), static_cast<int>(y), pass.Text.data(), length);
      gdi::AlphaBlend(*pass.BaseDc, 0, 0, W, H, *pass.TextDc, 0, 0, W, H, ConstantBlend(pass.Alpha));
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

TiledTextPass::~TiledTextPass() {
  if (TextDc && PreviousFont) TextDc->SelectObject(PreviousFont);
  WindowDc.reset();
  BaseDc.reset();
  TextDc.reset();
  BaseCopy.Destroy();
  TextCopy.Destroy();
  if (OverlayFont) gdi::DeleteObject(OverlayFont);
}

int StampTiledText(const StampSettings& settings, RunState& state, StampWindow& window, int jobs) {
  window.SetProgress(0);
  RunPasses(jobs, state, window, [&] { return BeginTiledTextPass(settings); }, StampTiledTextFile);
  return 1;  // a text pass has no early exit
}
