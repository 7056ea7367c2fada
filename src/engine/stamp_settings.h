// StampSettings: every choice the user makes for a run. The main window owns one for the life
// of the program; the engine works on a reference to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/output_format.h"
#include "image/save_options.h"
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

  // ---- The stamp fitted to each picture. Each default means "as the program does": with none
  // of these changed, every file, pixel and counter is the program's own. ----

  // The overlay's width as a percentage of each picture's width: a text's font is sized per
  // picture so that its widest line advances that far (the stamp's height follows), a picture
  // overlay is resampled to it with its proportions kept. Above 0 and up to 100; 0 keeps the
  // font's own size and the overlay picture's own pixels.
  double SizePercent = 0.0;
  // Distance of the anchor cells from the picture's edges: MarginPercent of the picture's
  // shorter side when above 0 (rounded to whole pixels), else MarginPixels.
  int MarginPixels = 20;
  double MarginPercent = 0.0;
  // An outline of OutlineWidth pixels round the text's glyphs, or round the opaque part of the
  // overlay picture, in OutlineColor (0x00BBGGRR); 0 draws none.
  int OutlineWidth = 0;
  gdi::COLORREF OutlineColor = 0x000000;
  // A drop shadow of the stamp (outline included) when Shadow is set: offset ShadowX pixels to the
  // right and ShadowY down (turning with the stamp), blurred by ShadowBlur pixels, in ShadowColor.
  bool Shadow = false;
  int ShadowX = 0;
  int ShadowY = 0;
  int ShadowBlur = 0;
  gdi::COLORREF ShadowColor = 0x000000;
  // Bytes a run may hold for its pictures at once, shared by all its jobs (see MemoryBudget);
  // 0: DefaultMemoryBudget(). With one job at a time it changes nothing.
  std::uint64_t MemoryBudgetBytes = 0;

  // ---- Batch control: what is read, what is written and under which names. Each default but
  // Metadata's is the program's own behaviour. ----

  // Files and folders to stamp, in any mix; empty: SourceFolder alone. A named link is followed.
  // The listed files are the de-duplicated union, sorted by path (see batch_inputs.h).
  std::vector<std::string> Inputs;
  // Walk the folders' subfolders too (in name order, links to folders not entered), writing each
  // file's copy into the same subfolder of the target, made when needed.
  bool Recursive = false;
  // The written format; kSame: the one the output name's extension chooses.
  OutputFormat Format = OutputFormat::kSame;
  // 1..100 for the lossy encoders (JPEG, lossy WebP, HEIC, AVIF, JPEG XL); -1: each encoder's
  // default (a JPEG source's own quality for JPEG).
  int Quality = -1;
  // Lossless coding where the format has it (WebP, HEIC, AVIF, JPEG XL).
  bool Lossless = false;
  // The output name (see output_names.h); empty: "{prefix}{name}", or "{prefix}{stem}.{ext}"
  // when Format is not kSame.
  std::string NamePattern;
  ExistingOutputs Existing = ExistingOutputs::kOverwrite;
  // What of each source's metadata its copy keeps. Where the picture was taken is left out by
  // default: the copies are made to be published.
  MetadataChoice Metadata = MetadataChoice::kNoLocation;
  // Of the sorted list of inputs, only every ShardCount-th file from ShardIndex (0-based) is
  // stamped; 0 of 1 is the whole list.
  int ShardIndex = 0;
  int ShardCount = 1;
  // How the JPEG copy of a JPEG picture is made under a single stamp: kAuto codes again only the
  // blocks the stamp touches where the picture allows it (the rest of the photograph keeps its
  // coefficients), kPixels decodes and encodes the whole picture as the program always has.
  JpegPath JpegCopies = JpegPath::kAuto;
};
