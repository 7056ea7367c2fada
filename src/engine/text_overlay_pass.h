// The passes of the two text overlays, in their three pieces. Both make the text translucent
// without per-pixel alpha: each file is held twice, the text is drawn opaque onto the second
// copy (the text copy), and the text copy is blended onto the first (the base copy) with the
// constant alpha. Outside the text the copies hold the same pixels, so only the text shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/file_steps.h"
#include "engine/jpeg_in_place_step.h"
#include "engine/placement.h"
#include "engine/streamed_file_step.h"
#include "engine/stamp_settings.h"
#include "engine/text_stamp.h"
#include "engine/tile_steps.h"
#include "image/raster_image.h"
#include "platform/gdi/dc.h"

// The objects of one pass (one job); the destructor is the tear-down.
struct TextOverlayPass {
  TextOverlayPass() = default;
  TextOverlayPass(const TextOverlayPass&) = delete;
  TextOverlayPass& operator=(const TextOverlayPass&) = delete;
  ~TextOverlayPass();

  // What every file of the pass reads.
  std::string SourceFolder, TargetFolder;
  std::uint8_t Alpha = 0;
  SaveOptions Save;          // how each copy is written (SaveOptionsOf the settings)
  bool MakeFolders = false;  // mirrored subfolders of the target are made as needed

  CRasterImage BaseCopy;      // the file decoded; the blend destination; saved
  CRasterImage TextCopy;      // a copy of the base copy's picture; the text is drawn on it
  // The whole-picture text copy is an ink layer (CRasterImage::LoadInkLayerOf), copied and
  // blended only where the text is drawn: for the tiled text, whose one blend covers the picture.
  bool InkLayer = false;
  std::unique_ptr<gdi::Dc> WindowDc, BaseDc, TextDc;
  gdi::HFONT OverlayFont, PreviousFont;

  // The lines, coats and padding of the stamp, and the stamp in the overlay font's own size.
  TextStampLayout Layout;
  TextStamp Stamp;
  // A size relative to each picture's width (percent; 0: the font's own size for every file),
  // with the stamps made so far in other sizes, by the font height they were made in.
  double SizePercent = 0.0;
  gdi::LOGFONT OverlayDescription;
  std::map<std::int32_t, TextStamp> SizedStamps;

  // Single text: where the text goes (its margin from the settings per file), and whether a
  // JPEG photograph may be stamped in place.
  PlacementQuery Placement;   // ImageWidth/ImageHeight/Margin are filled per file
  StampMargin Margin;
  InPlaceRule InPlace;
  // The run has jobs to spare for each file: a large JPEG is stamped band by band while it is
  // read and written (streamed_file_step.h).
  bool LendJobs = false;
};

// What the streamed step reads and writes for a listed file (streamed_file_step.h); no source
// when the pass does not lend jobs to its files, which keeps every file on the whole-picture step.
StreamedFile StreamedTextFile(const TextOverlayPass& pass, const FileNode& file);

// The stamp for a picture `width` pixels wide, its font selected into the text context: the
// overlay font's own stamp, or with SizePercent that of the font height whose widest line
// advances SizePercent of the width (rounded to a whole pixel of height, held to 1..10000).
const TextStamp& TextStampFor(TextOverlayPass& pass, int width);

// The set-up shared by both text overlays: contexts, the overlay font (TextFont's description
// with escapement and orientation `escapement` tenths of a degree) selected into the text
// context with a transparent background and the text colour, and the stamp measured in it, its
// tiled grid spaced for `tile_angle` degrees.
std::unique_ptr<TextOverlayPass> BeginTextOverlayPass(const StampSettings& settings, int escapement,
                                                      double tile_angle);

// The single text's set-up: whole degrees of Angle when the angle edit is enabled, else none;
// placement corrects with the exact Angle.
std::unique_ptr<TextOverlayPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled);
// The tiled text's set-up: escapement trunc(Angle × 10), so tenths of a degree are honoured.
std::unique_ptr<TextOverlayPass> BeginTiledTextPass(const StampSettings& settings);

// Draws the text onto the text copy and blends it onto the base copy of a W × H image; the text
// copy holds the picture from its pixel `text_origin` on ({0, 0}: the whole picture).
using LayText = std::function<void(TextOverlayPass& pass, int width, int height, gdi::POINT text_origin)>;
// The part of a W × H picture that the text copy must hold: every pixel the blend reads. The
// text copy then holds only that part (a text off the picture: its top-left pixel); an empty
// function, or a picture whose pixels are smaller than a byte: the whole picture.
using TextArea = std::function<gdi::RECT(TextOverlayPass& pass, int width, int height)>;

// Makes pass.TextCopy a copy of `picture` (W x H), of its `area` part when one is given (else,
// with pass.InkLayer, an ink layer over it), and says in *origin where the copy starts in the
// picture. The copy's status (see LoadCopyOf).
HRESULT MakeTextCopy(TextOverlayPass& pass, const CRasterImage& picture, const TextArea& area, gdi::POINT* origin);

// The step for one listed file shared by both: decode the base copy and copy it (or its `area`)
// into the text copy, select both, `lay` the text, release the text copy, lay the same text on
// an animation's further frames (StampFurtherTextFrames), save the base copy as its planned
// output (else "/Text_" + name), release it. A file that does not decode, or whose copy cannot
// be made, fails unwritten.
FileOutcome StampTextFile(TextOverlayPass& pass, const FileNode& file, const LayText& lay, const TextArea& area = {});

// Lays the text on frames 1.. of the base copy (W x H each, like frame 0), each through a text
// copy of that frame (or its `area`) made in turn and released after its blend. False when a
// copy cannot be made: the file then fails rather than be saved with frames unstamped.
bool StampFurtherTextFrames(TextOverlayPass& pass, const LayText& lay, int width, int height,
                            const TextArea& area = {});

// The two renderers' own steps for one file.
FileOutcome StampSingleTextFile(TextOverlayPass& pass, const FileNode& file);
FileOutcome StampTiledTextFile(TextOverlayPass& pass, const FileNode& file);
