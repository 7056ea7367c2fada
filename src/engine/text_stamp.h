// The overlay text as a stamp: its lines, each aligned to the anchor's side, the coats (shadow,
// outline, text) each line is drawn in, and the box all of it takes, for one font size.
#pragma once

#include <string>
#include <vector>

#include "engine/stamp_effects.h"
#include "engine/tile_steps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"

// The lines of `text`: cut at each "\n" (a "\r" before it belongs to the break). A text without
// a line break is one line, whatever it holds.
std::vector<std::string> SplitLines(const std::string& text);

// How the lines of a block line up: 0 on the left, 1 centred, 2 on the right (the anchor cell's
// column: AnchorCell % 3, centred for a cell outside the grid).
int LineAlignment(int anchor_cell);

// The stamp in one font size.
struct TextStamp {
  gdi::HFONT Font;
  gdi::SIZE Block;   // widest line's advance × number of lines × the font's line height (cy)
  gdi::SIZE Box;     // Block with the outline's and shadow's padding: what placement and the grid use
  TileSteps Steps;   // tiled text: the grid spacing of Box at the angle
  // Offsets[coat][line]: the line's reference point (the top-left of its text cell) from the
  // box's top-left corner, turned with the text, in whole device pixels.
  std::vector<std::vector<gdi::POINT>> Offsets;
};

// What every size of a pass's stamp shares.
struct TextStampLayout {
  std::vector<std::string> Lines;
  std::vector<TextCoat> Coats;
  StampPadding Padding;
  int Alignment = 1;
  int Escapement = 0;        // tenths of a degree, as the overlay font's
  double TileAngle = 0.0;    // degrees, for the grid spacing
};

// Measures the stamp with `font` selected into `dc` (the font stays selected). A single line
// measures as the whole text does, so its box is the text's own extent.
TextStamp MeasureTextStamp(gdi::Dc& dc, const gdi::HFONT& font, const TextStampLayout& layout);

// Sets the coat's colour and effect in `dc`.
void ApplyCoat(gdi::Dc& dc, const TextCoat& coat);
// Draws the lines of coat `coat` (already applied) with the box's top-left corner at (x, y).
void DrawCoat(gdi::Dc& dc, const TextStamp& stamp, const TextStampLayout& layout, std::size_t coat, int x, int y);
// Where every coat of every line puts ink with the box's top-left corner at (x, y), in device
// pixels, not clipped (an empty rectangle when nothing inks). Leaves the last coat applied.
gdi::RECT StampInkBox(gdi::Dc& dc, const TextStamp& stamp, const TextStampLayout& layout, int x, int y);
