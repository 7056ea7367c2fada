// The single text overlay's pass, in its three pieces. The text is made translucent without
// per-pixel alpha: each file is decoded twice, the text is drawn opaque on the second copy, and
// that copy is blended onto the first with the constant weight; the first copy is saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/file_steps.h"
#include "engine/placement.h"
#include "engine/stamp_settings.h"
#include "image/raster_image.h"
#include "platform/gdi/dc.h"

// Margin, in pixels, by which the blend of an unturned text reaches beyond its text cell.
inline constexpr int kTextBlendMargin = 10;

// The objects of one pass (one job): made before the first file, released by the destructor in
// the order the contexts require.
struct SingleTextPass {
  SingleTextPass() = default;
  SingleTextPass(const SingleTextPass&) = delete;
  SingleTextPass& operator=(const SingleTextPass&) = delete;
  ~SingleTextPass();  // the tear-down

  // What every file of the pass reads.
  std::string SourceFolder, TargetFolder, Text;
  PlacementQuery Placement;   // ImageWidth/ImageHeight are filled per file
  double Angle = 0.0;         // the setting itself: it decides between rectangle and whole blend
  int EffectiveAngle = 0;     // whole degrees the text is turned by
  std::uint8_t Alpha = 0;

  CRasterImage BaseCopy;      // the file decoded; the blend destination; saved
  CRasterImage TextCopy;      // the same file decoded again; the text is drawn on it
  std::unique_ptr<gdi::Dc> WindowDc, BaseDc, TextDc;
  gdi::HFONT OverlayFont, PreviousFont;
  gdi::SIZE Extent;           // the text's size along its baseline, in pixels
};

// The set-up: contexts, the overlay font turned by the effective angle (whole degrees of Angle
// when the angle edit is enabled, else 0) and the text's extent. Never fails.
std::unique_ptr<SingleTextPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled);

// The step for one listed file: decode twice, place, draw, blend, save as "/Text_" + name,
// release the decoded bitmaps. A file that no longer decodes fails without output.
FileOutcome StampSingleTextFile(SingleTextPass& pass, const std::string& name);
