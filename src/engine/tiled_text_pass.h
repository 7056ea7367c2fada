// The tiled text overlay's pass, in its three pieces: every copy of the text is drawn opaque on
// a second decode of the file, and that copy is blended once over the whole first decode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/file_steps.h"
#include "engine/stamp_settings.h"
#include "engine/tile_steps.h"
#include "image/raster_image.h"
#include "platform/gdi/dc.h"

// The objects of one pass (one job); the destructor is the tear-down.
struct TiledTextPass {
  TiledTextPass() = default;
  TiledTextPass(const TiledTextPass&) = delete;
  TiledTextPass& operator=(const TiledTextPass&) = delete;
  ~TiledTextPass();

  std::string SourceFolder, TargetFolder, Text;
  std::uint8_t Alpha = 0;

  CRasterImage BaseCopy, TextCopy;
  std::unique_ptr<gdi::Dc> WindowDc, BaseDc, TextDc;
  gdi::HFONT OverlayFont, PreviousFont;  // escapement trunc(Angle x 10): tenths honoured
  gdi::SIZE Extent;
  TileSteps Steps;                       // the grid spacing, from Extent and Angle
};

// The set-up: contexts, the turned font, the extent and the grid steps. Never fails.
std::unique_ptr<TiledTextPass> BeginTiledTextPass(const StampSettings& settings);

// The step for one listed file: decode twice, draw the grid from (0, 0) to one step beyond the
// right and bottom edges, blend the whole image once, save as "/Text_" + name.
FileOutcome StampTiledTextFile(TiledTextPass& pass, const std::string& name);
