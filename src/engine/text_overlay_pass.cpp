#include "engine/text_overlay_pass.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/bitmap_selection.h"
#include "engine/per_file_steps.h"

std::unique_ptr<TextOverlayPass> BeginTextOverlayPass(const StampSettings& settings, int escapement,
                                                      double tile_angle) {
  auto pass = std::make_unique<TextOverlayPass>();
  pass->SourceFolder = settings.SourceFolder;
  pass->TargetFolder = settings.TargetFolder;
  pass->Alpha = AlphaFromTransparency(settings.Transparency);
  pass->Save = SaveOptionsOf(settings);
  pass->MakeFolders = settings.Recursive;
  pass->SizePercent = settings.SizePercent > 0 ? std::min(settings.SizePercent, 100.0) : 0.0;
  pass->Margin = MarginOf(settings);

  pass->WindowDc = gdi::Dc::GetDC();
  pass->BaseDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());
  pass->TextDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());

  gdi::LOGFONT description;
  gdi::GetObject(settings.TextFont, sizeof description, &description);
  description.lfEscapement = escapement;
  description.lfOrientation = escapement;
  pass->OverlayDescription = description;
  pass->OverlayFont = gdi::CreateFontIndirect(description);

  // The context keeps one logical unit per pixel, so without a size relative to the picture the
  // text has the same pixel size on every image whatever its resolution.
  pass->PreviousFont = pass->TextDc->SelectObject(pass->OverlayFont);
  pass->TextDc->SetBkMode(gdi::TRANSPARENT);
  pass->TextDc->SetTextColor(settings.TextColor);

  const StampEffects effects = EffectsOf(settings);
  pass->Layout.Lines = SplitLines(settings.OverlayText);
  pass->Layout.Coats = TextCoats(effects, settings.TextColor);
  pass->Layout.Padding = PaddingFor(effects);
  pass->Layout.Alignment = LineAlignment(settings.AnchorCell);
  pass->Layout.Escapement = escapement;
  pass->Layout.TileAngle = tile_angle;
  pass->Stamp = MeasureTextStamp(*pass->TextDc, pass->OverlayFont, pass->Layout);
  return pass;
}

const TextStamp& TextStampFor(TextOverlayPass& pass, int width) {
  // Advances scale with the em (outlines are not hinted), so the height that gives the wanted
  // width follows from the overlay font's own measure by proportion.
  if (pass.SizePercent <= 0 || pass.Stamp.Block.cx <= 0) {
    pass.TextDc->SelectObject(pass.Stamp.Font);
    return pass.Stamp;
  }
  constexpr double kDefaultEm = 16, kMaxHeight = 10000;
  const double own = pass.OverlayDescription.lfHeight != 0 ? pass.OverlayDescription.lfHeight : -kDefaultEm;
  const double wanted = own * (width * pass.SizePercent / 100.0) / pass.Stamp.Block.cx;
  const double magnitude = std::clamp(std::round(std::fabs(wanted)), 1.0, kMaxHeight);
  const auto height = static_cast<std::int32_t>(own < 0 ? -magnitude : magnitude);
  auto found = pass.SizedStamps.find(height);
  if (found == pass.SizedStamps.end()) {
    // A folder holds a few picture widths; a pass over many keeps only the recent sizes.
    constexpr std::size_t kKeptSizes = 16;
    if (pass.SizedStamps.size() >= kKeptSizes) pass.SizedStamps.clear();
    gdi::LOGFONT description = pass.OverlayDescription;
    description.lfHeight = height;
    found = pass.SizedStamps.emplace(height, MeasureTextStamp(*pass.TextDc, gdi::CreateFontIndirect(description), pass.Layout)).first;
  }
  pass.TextDc->SelectObject(found->second.Font);
  return found->second;
}

HRESULT MakeTextCopy(TextOverlayPass& pass, const CRasterImage& picture, const TextArea& area, gdi::POINT* origin) {
  *origin = gdi::POINT{0, 0};
  if (!picture.GetBitmapHandle()) return pass.TextCopy.LoadCopyOf(picture);  // fails as it always did
  // The area is asked for whatever the picture, as the drawing may plan its text by it.
  gdi::RECT part = area ? area(pass, picture.GetWidth(), picture.GetHeight()) : gdi::RECT{};
  if (area && picture.GetBitsPerPixel() >= 8) {
    part = gdi::RECT{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, picture.GetWidth()),
                     std::min(part.bottom, picture.GetHeight())};
    // Nothing is blended: the drawing still needs a picture to go on, the smallest there is.
    if (part.right <= part.left || part.bottom <= part.top) part = gdi::RECT{0, 0, 1, 1};
    *origin = gdi::POINT{part.left, part.top};
    return pass.TextCopy.LoadCopyOf(picture, part);
  }
  return pass.InkLayer ? pass.TextCopy.LoadInkLayerOf(picture) : pass.TextCopy.LoadCopyOf(picture);
}

StreamedFile StreamedTextFile(const TextOverlayPass& pass, const FileNode& file) {
  return StreamedFileOf(pass, file, kPrefixText);
}

FileOutcome StampTextFile(TextOverlayPass& pass, const FileNode& file, const LayText& lay, const TextArea& area) {
  const std::string source = SourceOf(file, pass.SourceFolder);
  // The text copy is the base copy's pixels copied, not a second decode: the two are then the
  // same picture even when the file is replaced or rewritten between two reads (two decodes
  // would blend one picture onto another and save the mix as stamped), and a copy of the rows
  // costs a small part of a decode.
  gdi::POINT text_origin{0, 0};
  if (SUCCEEDED(pass.BaseCopy.Load(source.c_str()))) MakeTextCopy(pass, pass.BaseCopy, area, &text_origin);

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
      lay(pass, outcome.Width, outcome.Height, text_origin);
      drawn = true;
    }
    // The text copy has served once it is blended: releasing it before the save keeps the
    // encoder's working copy from coming on top of two decoded images.
    text.reset();
    pass.TextCopy.Destroy();
    if (drawn) drawn = StampFurtherTextFrames(pass, lay, outcome.Width, outcome.Height, area);
    if (drawn) {
      SaveOutcome(pass.BaseCopy, OutputOf(file, pass.TargetFolder, kPrefixText), outcome, &pass.Save,
                  pass.MakeFolders);
    } else if (outcome.Width > 0) {
      outcome.Failure = FileFailure::kNoMemory;  // decoded, but no room for its text copy
    }
  }
  pass.BaseCopy.Destroy();
  return outcome;
}

bool StampFurtherTextFrames(TextOverlayPass& pass, const LayText& lay, int width, int height, const TextArea& area) {
  // Each frame gets a text copy of its own pixels in turn, so the whole animation holds one
  // copy at a time; the font, the stamp and the text's rendering are the pass's, made once.
  for (int index = 1; index < pass.BaseCopy.GetFrameCount(); ++index) {
    CRasterImage& frame = pass.BaseCopy.GetFrame(index);
    gdi::POINT text_origin{0, 0};
    if (FAILED(MakeTextCopy(pass, frame, area, &text_origin))) return false;
    {
      BitmapSelection base(*pass.BaseDc, frame);
      BitmapSelection text(*pass.TextDc, pass.TextCopy);
      if (!base.Selected() || !text.Selected()) return false;
      lay(pass, width, height, text_origin);
    }
    pass.TextCopy.Destroy();
  }
  return true;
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
