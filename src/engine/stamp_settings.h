// StampSettings: every choice the user makes for a run. The main window owns one for the life
// of the program; the engine works on a reference to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/font.h"
#include "platform/gdi/types.h"

struct StampSettings {
  StampSettings();  // the defaults below, with the 36-point "隶书" font

  std::string SourceFolder;          // folder whose files are stamped
  std::string TargetFolder;          // folder that receives the stamped copies
  int Transparency = 60;             // 0 opaque .. 100 fully transparent
  std::string OverlayText;           // never trimmed
  gdi::HFONT TextFont;               // the overlay text's font; always holds a font
  gdi::COLORREF TextColor = 0xFFFFFF;
  std::string OverlayImagePath;
  int OverlayKind = 0;               // 0 text, 1 picture
  double Angle = 0.0;                // degrees, positive counterclockwise as the image is seen
  int ExactX = 0;
  int ExactY = 0;
  int AnchorCell = 4;                // 3 x row + column; 4 is the centre
  int PlacementMode = 0;             // 0 anchor cell, 1 exact position, 2 tiled
  int OpenTargetWhenDone = 1;
  int RescanEveryRun = 0;
  // Bytes a run may hold for its pictures at once, shared by all its jobs (see MemoryBudget);
  // 0: DefaultMemoryBudget(). With one job at a time it changes nothing.
  std::uint64_t MemoryBudgetBytes = 0;
};
