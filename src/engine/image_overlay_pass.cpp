/*
 * Stamps a picture overlay onto listed files, one ImageOverlayPass per job. BeginImageOverlayPass
 * loads the overlay and selects it into OverlayDc; StampImageFile then loads each file into
 * ImageDc, has the caller's `lay` function place the copies, and saves the result. FitStampTo
 * swaps the overlay in OverlayDc for a scaled or decorated stamp, and BlendOverlayCopy draws
 * whatever is selected there. OverlayWidth, OverlayHeight, Blend and Steps describe that selected
 * bitmap, so they have to change together with it.
 */
#include "engine/image_overlay_pass.h"

#include <algorithm>

#include "engine/bitmap_selection.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"

std::unique_ptr<ImageOverlayPass> BeginImageOverlayPass(const StampSettings& settings, double theta,
                                                        double tile_angle) {
  auto pass = std::make_unique<ImageOverlayPass>();
  pass->SourceFolder = settings.SourceFolder;
  pass->TargetFolder = settings.TargetFolder;
  pass->Alpha = AlphaFromTransparency(settings.Transparency);
  pass->Save = SaveOptionsOf(settings);
  pass->MakeFolders = settings.Recursive;

  pass->WindowDc = gdi::Dc::GetDC();
  if (FAILED(pass->OverlayPicture.Load(settings.OverlayImagePath.c_str()))) return nullptr;
  pass->ImageDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());
  pass->OverlayDc = gdi::Dc::CreateCompatibleDC(pass->WindowDc.get());

  pass->OverlayWidth = pass->OverlayPicture.GetWidth();
  pass->OverlayHeight = pass->OverlayPicture.GetHeight();
  // The bitmap that was in the context is kept because the destructor puts it back before the
  // picture is destroyed.
  if (pass->OverlayPicture.GetBitmapHandle())
    pass->PreviousOverlayBitmap = pass->OverlayDc->SelectObject(pass->OverlayPicture.GetBitmapHandle());
  pass->Blend = ConstantBlend(pass->Alpha, pass->OverlayPicture.HasAlpha());

  // World transforms apply only in the advanced mode.
  pass->ImageDc->SetGraphicsMode(gdi::GM_ADVANCED);
  pass->Identity = gdi::XFORM{};
  pass->Turn = TurnTransform(theta);
  pass->TileAngle = tile_angle;
  // These steps suit the overlay at its own size; FitStampTo works them out again from TileAngle
  // for a fitted stamp.
  pass->Steps = TiledImageSteps(pass->OverlayWidth, pass->OverlayHeight, tile_angle);
  pass->Margin = MarginOf(settings);

  // 150 becomes 100, while zero, a negative value or NaN becomes 0, which leaves scaling by
  // percentage off.
  pass->SizePercent = settings.SizePercent > 0 ? std::min(settings.SizePercent, 100.0) : 0.0;
  pass->Effects = EffectsOf(settings);
  pass->Fitted = pass->SizePercent > 0 || pass->Effects.Any();
  // Stamps for different image widths are all made from this one copy, so repeated resizing does
  // not add up losses.
  if (pass->Fitted && pass->OverlayPicture.GetBitmapHandle() &&
      !PremultipliedCopyOf(*pass->OverlayDc, pass->OverlayWidth, pass->OverlayHeight, &pass->OverlayPixels))
    return nullptr;
  return pass;
}

// False means the stamp could not be made or selected; the pass then still holds its former stamp
// and measurements.
bool FitStampTo(ImageOverlayPass& pass, int width) {
  if (!pass.Fitted || pass.OverlayPixels.Width <= 0) return true;
  const gdi::SIZE size = OverlaySizeFor(pass.OverlayPixels.Width, pass.OverlayPixels.Height, pass.SizePercent, width);
  // Files of equal width, and the frames of one animation, reuse the stamp already selected.
  if (size.cx == pass.StampSize.cx && size.cy == pass.StampSize.cy) return true;
  StampPicture stamp;
  if (!MakeStampPicture(pass.OverlayPixels, size, pass.Effects, &stamp) || !pass.OverlayDc->SelectObject(stamp.Bitmap))
    return false;
  // The stamp made before (if any) comes out of the context with this selection and goes.
  pass.Stamp = std::move(stamp);
  // StampSize keeps the size asked for, which the next call compares, while OverlayWidth and
  // OverlayHeight come from the finished stamp.
  pass.StampSize = size;
  pass.OverlayWidth = pass.Stamp.Width;
  pass.OverlayHeight = pass.Stamp.Height;
  pass.Blend = ConstantBlend(pass.Alpha, true);
  pass.Steps = TiledImageSteps(pass.OverlayWidth, pass.OverlayHeight, pass.TileAngle);
  return true;
}

// The selection is undone first, so that neither the overlay nor the last stamp is still in
// OverlayDc when it is destroyed. OverlayDc is tested because a pass whose overlay did not load
// ends before the context is made.
ImageOverlayPass::~ImageOverlayPass() {
  if (OverlayDc && PreviousOverlayBitmap) OverlayDc->SelectObject(PreviousOverlayBitmap);
  OverlayPicture.Destroy();
  WindowDc.reset();
  ImageDc.reset();
  OverlayDc.reset();
  FileImage.Destroy();
}

void ReportUnreadableOverlay(StampWindow& window) {
  window.MessageBox(kOverlayUnreadableText.Get(), kInputWarningCaption.Get(), kMbOk | kMbIconExclamation);
  window.SetFocus(kIdOverlayImageEdit);
}

StreamedFile StreamedImageFile(const ImageOverlayPass& pass, const FileNode& file) {
  return StreamedFileOf(pass, file, kPrefixImage);
}

FileOutcome StampImageFile(ImageOverlayPass& pass, const FileNode& file, const LayPicture& lay) {
  pass.FileImage.Load(SourceOf(file, pass.SourceFolder).c_str());
  // If the picture cannot be selected below, the outcome keeps its defaults, a failed status and
  // kNotDecoded.
  FileOutcome outcome;
  outcome.Width = pass.FileImage.GetWidth();
  outcome.Height = pass.FileImage.GetHeight();
  {
    BitmapSelection image(*pass.ImageDc, pass.FileImage);
    if (image.Selected()) {
      // The first frame is the image itself, so with three frames the loop handles 1 and 2. One
      // frame that fails ends the loop and nothing is saved, so no partly stamped animation is
      // written.
      bool laid = lay(pass, outcome.Width, outcome.Height);
      // An animation's further frames get the same copies; the stamp made for the size serves all.
      for (int index = 1; laid && index < pass.FileImage.GetFrameCount(); ++index) {
        BitmapSelection frame(*pass.ImageDc, pass.FileImage.GetFrame(index));
        laid = frame.Selected() && lay(pass, outcome.Width, outcome.Height);
      }
      if (laid) {
        SaveOutcome(pass.FileImage, OutputOf(file, pass.TargetFolder, kPrefixImage), outcome, &pass.Save,
                    pass.MakeFolders);
      } else {
        outcome.Failure = FileFailure::kNoMemory;  // the stamp picture for its size could not be made
      }
    }
  }
  // Comes after the block above, so the selection object has ended before its bitmap is destroyed.
  pass.FileImage.Destroy();
  return outcome;
}

// The viewport origin applies after the world transform, so x and y are device pixels that the
// turn does not rotate. Both settings stay in ImageDc afterwards; each call sets them afresh.
void BlendOverlayCopy(ImageOverlayPass& pass, int x, int y) {
  pass.ImageDc->SetWorldTransform(pass.Identity);
  pass.ImageDc->SetViewportOrgEx(x, y, nullptr);
  pass.ImageDc->SetWorldTransform(pass.Turn);
  gdi::AlphaBlend(*pass.ImageDc, 0, 0, pass.OverlayWidth, pass.OverlayHeight, *pass.OverlayDc, 0, 0,
                  pass.OverlayWidth, pass.OverlayHeight, pass.Blend);
}
