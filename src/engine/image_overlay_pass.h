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
#include "engine/jpeg_in_place_step.h"
#include "engine/placement.h"
#include "engine/streamed_file_step.h"
#include "engine/stamp_effects.h"
#include "engine/stamp_picture.h"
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
  SaveOptions Save;          // how each copy is written (SaveOptionsOf the settings)
  bool MakeFolders = false;  // mirrored subfolders of the target are made as needed
  // Blend with the overlay's own per-pixel alpha times the constant weight when it has one, so
  // a logo with a transparent background is not stamped as a box.
  gdi::BLENDFUNCTION Blend;

  CRasterImage FileImage;        // the listed file decoded; the blend destination; saved
  CRasterImage OverlayPicture;   // decoded once for the pass; the blend source
  std::unique_ptr<gdi::Dc> WindowDc, ImageDc, OverlayDc;
  gdi::HBITMAP PreviousOverlayBitmap;
  int OverlayWidth = 0, OverlayHeight = 0;
  gdi::XFORM Identity, Turn;

  PlacementQuery Placement;      // single picture: where the copy goes (size, margin filled per file)
  StampMargin Margin;
  InPlaceRule InPlace;           // single picture: whether a JPEG photograph may be stamped in place
  TileSteps Steps;               // tiled picture: the grid spacing
  double TileAngle = 0.0;        // degrees, for the grid spacing

  // With a size relative to the picture, or an outline or shadow, the copies blended are not the
  // overlay picture itself but a stamp made from its pixels; OverlayWidth/OverlayHeight, Blend
  // and Steps then describe the stamp in use.
  bool Fitted = false;
  double SizePercent = 0.0;
  StampEffects Effects;
  PremultipliedPicture OverlayPixels;  // the overlay's own pixels, taken once
  StampPicture Stamp;                  // the stamp in use, made for StampSize
  gdi::SIZE StampSize{-1, -1};

  // The run has jobs to spare for each file: a large JPEG is stamped band by band while it is
  // read and written (streamed_file_step.h).
  bool LendJobs = false;
};

// What the streamed step reads and writes for a listed file (streamed_file_step.h); no source
// when the pass does not lend jobs to its files, which keeps every file on the whole-picture step.
StreamedFile StreamedImageFile(const ImageOverlayPass& pass, const FileNode& file);

// Makes the stamp in use fit a picture `width` pixels wide (nothing to do unless Fitted, or when
// the stamp in use already has the size) and selects it into the overlay context. False when it
// cannot be made: the file fails rather than being saved without its stamp.
bool FitStampTo(ImageOverlayPass& pass, int width);

// The set-up shared by both picture overlays, turning by `theta` radians, the tiled grid spaced
// for `tile_angle` degrees. Null when the overlay picture does not decode (or, for a fitted
// stamp, its pixels cannot be taken); everything made so far is released then.
std::unique_ptr<ImageOverlayPass> BeginImageOverlayPass(const StampSettings& settings, double theta,
                                                        double tile_angle);

// The single picture's set-up: the turn is the whole degrees of Angle when the angle edit is
// enabled, else none; placement corrects with the exact Angle.
std::unique_ptr<ImageOverlayPass> BeginSingleImagePass(const StampSettings& settings, bool angle_edit_enabled);
// The tiled picture's set-up: the turn is Angle itself, fractions included.
std::unique_ptr<ImageOverlayPass> BeginTiledImagePass(const StampSettings& settings);

// Blends the overlay's copies onto the file image of a W × H picture; false when the stamp
// cannot be made for it.
using LayPicture = std::function<bool(ImageOverlayPass& pass, int width, int height)>;

// The step for one listed file shared by both: decode, select the file image, `lay` the copies
// (on every frame of an animation, each selected in turn), save as its planned output (else
// "/Image_" + name), release the decoded bitmap. A file that no longer decodes, or whose stamp
// cannot be made, fails unwritten.
FileOutcome StampImageFile(ImageOverlayPass& pass, const FileNode& file, const LayPicture& lay);

// Lays one copy with its top-left corner at (x, y): the turn is about that corner, so the
// viewport origin carries the corner and is set under the identity transform.
void BlendOverlayCopy(ImageOverlayPass& pass, int x, int y);

// The steps for one listed file: decode, blend one copy at the placement (single) or a copy at
// every grid point from (0, 0) to one step beyond the right and bottom edges (tiled), save as
// "/Image_" + name, release the decoded bitmap. A file that no longer decodes fails unwritten.
FileOutcome StampSingleImageFile(ImageOverlayPass& pass, const FileNode& file);
FileOutcome StampTiledImageFile(ImageOverlayPass& pass, const FileNode& file);

// The message both picture overlays give when the overlay picture does not decode; the focus
// goes to the overlay path edit 1020.
void ReportUnreadableOverlay(StampWindow& window);
