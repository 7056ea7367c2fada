#include "engine/text_overlay_pass.h"

#include <optional>

#include "engine/bitmap_selection.h"
#include "engine/per_file_steps.h"

std::unique_ptr<TextOverlayPass> BeginTextOverlayPass(const StampSettings& settings, int escapement) {
  auto pass = std::make_unique<TextOverlayPass>();
  pass->SourceFolder = settings.SourceFolder;
  pass->TargetFolder = settings.TargetFolder;
  pass->Text = settings.OverlayText;
  pass->Angle = settings.Angle;
  pass->Alpha = AlphaFromTransparency(settings.Transparency);

  pass->WindowDc = gdi::Dc::GetDC();
  pass->BaseDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());
  pass->TextDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());

  gdi::LOGFONT description;
  gdi::GetObject(settings.TextFont, sizeof description, &description);
  description.lfEscapement = escapement;
  description.lfOrientation = escapement;
  pass->OverlayFont = gdi::CreateFontIndirect(description);

  // The context keeps one logical unit per pixel, so the text has the same pixel size on every
  // image whatever its resolution.
  pass->PreviousFont = pass->TextDc->SelectObject(pass->OverlayFont);
  pass->TextDc->SetBkMode(gdi::TRANSPARENT);
  pass->TextDc->SetTextColor(settings.TextColor);
  pass->TextDc->GetTextExtentPoint32(pass->Text.data(), static_cast<int>(pass->Text.size()), &pass->Extent);
  return pass;
}

FileOutcome StampTextFile(TextOverlayPass& pass, const std::string& name, const LayText& lay) {
  const std::string source = SourcePathOf(pass.SourceFolder, name);
  // The text copy is the base copy's pixels copied, not a second decode: the two are then the
  // same picture even when the file is replaced or rewritten between two reads (two decodes
  // would blend one picture onto another and save the mix as stamped), and a copy of the rows
  // costs a small part of a decode.
  if (SUCCEEDED(pass.BaseCopy.Load(source.c_str()))) pass.TextCopy.LoadCopyOf(pass.BaseCopy);

  FileOutcome outcome;
  bool drawn = false;
  outcome.Width = pass.BaseCopy.GetWidth();
  outcome.Height = pass.BaseCopy.GetHeight();
  {
    BitmapSelection base(*pass.BaseDc, pass.BaseCopy);
    auto text = std::make_optional<BitmapSelection>(*pass.TextDc, pass.TextCopy);
    // Both copies must hold the picture: when no memory is left for the text copy the file
    // fails rather than being saved unstamped.
    if (base.Selected() && text->Selected()) {
      lay(pass, outcome.Width, outcome.Height);
      drawn = true;
    }
    // The text copy has served once it is blended: releasing it before the save keeps the
    // encoder's working copy from coming on top of two decoded images.
    text.reset();
    pass.TextCopy.Destroy();
    if (drawn) {
      SaveOutcome(pass.BaseCopy, OutputPathOf(pass.TargetFolder, kPrefixText, name), outcome);
    } else if (outcome.Width > 0) {
      outcome.Failure = FileFailure::kNoMemory;  // decoded, but no room for its text copy
    }
  }
  pass.BaseCopy.Destroy();
  return outcome;
}

TextOverlayPass::~TextOverlayPass() {
  if (TextDc && PreviousFont) TextDc->SelectObject(PreviousFont);
  WindowDc.reset();
  BaseDc.reset();
  TextDc.reset();
  BaseCopy.Destroy();
  TextCopy.Destroy();
  if (OverlayFont) gdi::DeleteObject(OverlayFont);
}
