// The passes of the two picture overlays, in their three pieces. The overlay picture is decoded
// once per pass and stays selected in its own context; each copy is blended straight onto the
// decoded file through the image context's world transform (the turn) and viewport origin (where
// the picture's top-left corner goes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/file_steps.h"
#include "engine/placement.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "engine/tile_steps.h"
#include "image/raster_image.h"
#include "platform/gdi/dc.h"

// The objects of one pass (one job); the destructor is the tear-down.
struct ImageOverlayPass {
  ImageOverlayPass() = default;
  ImageOverlayPass(const ImageOverlayPass&) = delete;
  ImageOverlayPass& operator=(const ImageOverlayPass&) = delete;
  ~ImageOverlayPass();

  std::string SourceFolder, TargetFolder;
  std::uint8_t Alpha = 0;
  // Blend with the overlay's own per-pixel alpha times the constant weight when it has one, so
  // a logo with a transparent background is not stamped as a box.
  gdi::BLENDFUNCTION Blend;

  CRasterImage FileImage;        // the listed file decoded; the blend destination; saved
  CRasterImage OverlayPicture;   // decoded once for the pass; the blend source
  std::unique_ptr<gdi::Dc> WindowDc, ImageDc, OverlayDc;
  gdi::HBITMAP PreviousOverlayBitmap;
  int OverlayWidth = 0, OverlayHeight = 0;
  gdi::XFORM Identity, Turn;

  PlacementQuery Placement;      // single picture: where the copy goes (size filled per file)
  TileSteps Steps;               // tiled picture: the grid spacing
};

// The set-up shared by both picture overlays, turning by `theta` radians. Null when the overlay
// picture does not decode; everything made so far is released then.
std::unique_ptr<ImageOverlayPass> BeginImageOverlayPass(const StampSettings& settings, double theta);

// The single picture's set-up: the turn is the whole degrees of Angle when the angle edit is
// enabled, else none; placement corrects with the exact Angle.
std::unique_ptr<ImageOverlayPass> BeginSingleImagePass(const StampSettings& settings, bool angle_edit_enabled);
// The tiled picture's set-up: the turn is Angle itself, fractions included.
std::unique_ptr<ImageOverlayPass> BeginTiledImagePass(const StampSettings& settings);

// Blends the overlay's copies onto the file image of a W × H picture.
using LayPicture = std::function<void(ImageOverlayPass& pass, int width, int height)>;

// The step for one listed file shared by both: decode, select the file image, `lay` the copies,
// save as "/Image_" + name, release the decoded bitmap. A file that no longer decodes fails
// unwritten.
FileOutcome StampImageFile(ImageOverlayPass& pass, const std::string& name, const LayPicture& lay);

// Lays one copy with its top-left corner at (x, y): the turn is about that corner, so the
// viewport origin carries the corner and is set under the identity transform.
void BlendOverlayCopy(ImageOverlayPass& pass, int x, int y);

// The steps for one listed file: decode, blend one copy at the placement (single) or a copy at
// every grid point from (0, 0) to one step beyond the right and bottom edges (tiled), save as
// "/Image_" + name, release the decoded bitmap. A file that no longer decodes fails unwritten.
FileOutcome StampSingleImageFile(ImageOverlayPass& pass, const std::string& name);
FileOutcome StampTiledImageFile(ImageOverlayPass& pass, const std::string& name);

// The message both picture overlays give when the overlay picture does not decode; the focus
// goes to the overlay path edit 1020.
void ReportUnreadableOverlay(StampWindow& window);
