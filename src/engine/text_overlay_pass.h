// The passes of the two text overlays, in their three pieces. Both make the text translucent
// without per-pixel alpha: each file is held twice, the text is drawn opaque onto the second
// copy (the text copy), and the text copy is blended onto the first (the base copy) with the
// constant alpha. Outside the text the copies hold the same pixels, so only the text shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/file_steps.h"
#include "engine/placement.h"
#include "engine/stamp_settings.h"
#include "engine/tile_steps.h"
#include "image/raster_image.h"
#include "platform/gdi/dc.h"

// The grown margin of the unturned single text's blend rectangle, in pixels.
inline constexpr int kTextBlendMargin = 10;

// The objects of one pass (one job); the destructor is the tear-down.
struct TextOverlayPass {
  TextOverlayPass() = default;
  TextOverlayPass(const TextOverlayPass&) = delete;
  TextOverlayPass& operator=(const TextOverlayPass&) = delete;
  ~TextOverlayPass();

  // What every file of the pass reads.
  std::string SourceFolder, TargetFolder, Text;
  std::uint8_t Alpha = 0;

  CRasterImage BaseCopy;      // the file decoded; the blend destination; saved
  CRasterImage TextCopy;      // a copy of the base copy's picture; the text is drawn on it
  std::unique_ptr<gdi::Dc> WindowDc, BaseDc, TextDc;
  gdi::HFONT OverlayFont, PreviousFont;
  gdi::SIZE Extent;           // the text's size along its baseline, in pixels

  // Single text: where the text goes, and the setting's own angle, which decides between the
  // rectangle blend and the whole-image blend.
  PlacementQuery Placement;   // ImageWidth/ImageHeight are filled per file
  double Angle = 0.0;
  // Tiled text: the grid spacing, from Extent and Angle.
  TileSteps Steps;
};

// The set-up shared by both text overlays: contexts, the overlay font (TextFont's description
// with escapement and orientation `escapement` tenths of a degree) selected into the text
// context with a transparent background and the text colour, and the text's extent.
std::unique_ptr<TextOverlayPass> BeginTextOverlayPass(const StampSettings& settings, int escapement);

// The single text's set-up: whole degrees of Angle when the angle edit is enabled, else none;
// placement corrects with the exact Angle.
std::unique_ptr<TextOverlayPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled);
// The tiled text's set-up: escapement trunc(Angle × 10), so tenths of a degree are honoured.
std::unique_ptr<TextOverlayPass> BeginTiledTextPass(const StampSettings& settings);

// Draws the text onto the text copy and blends it onto the base copy of a W × H image.
using LayText = std::function<void(TextOverlayPass& pass, int width, int height)>;

// The step for one listed file shared by both: decode the base copy and copy it into the text
// copy, select both, `lay` the text, release the text copy, save the base copy as
// "/Text_" + name, release it. A file that does not decode, or whose copy cannot be made, fails
// unwritten.
FileOutcome StampTextFile(TextOverlayPass& pass, const std::string& name, const LayText& lay);

// The two renderers' own steps for one file.
FileOutcome StampSingleTextFile(TextOverlayPass& pass, const std::string& name);
FileOutcome StampTiledTextFile(TextOverlayPass& pass, const std::string& name);
