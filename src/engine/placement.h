// Placement of a single overlay: where the top-left corner of a box of a × b pixels goes on a
// W × H image, by anchor cell or exact coordinates, moved so that a box turned about the centre
// cell keeps the centre of the unturned one.
#pragma once

#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "platform/gdi/types.h"

// Distance of the anchored box from the image's edges, in pixels, unless the settings give
// another margin.
inline constexpr int kPlacementMargin = 20;

// Everything placement reads, taken at the time of the question.
struct PlacementQuery {
  int ImageWidth = 0;       // W
  int ImageHeight = 0;      // H
  int PlacementMode = 0;    // 0 anchor cell, 1 exact, anything else leaves `start` as it is
  int AnchorCell = 4;       // 3 x row + column
  int ExactX = 0;
  int ExactY = 0;
  double Angle = 0.0;       // degrees, counterclockwise as the image is seen
  bool AngleEditEnabled = false;
  int Margin = kPlacementMargin;  // distance of the anchor cells from the edges, in pixels
};

// The query a single overlay's pass asks for every file, taken from the settings once; the image
// size and the margin (MarginFor) are filled in per file.
PlacementQuery PlacementQueryFor(const StampSettings& settings, bool angle_edit_enabled);

// The top-left corner for a box of width a and height b (pixels). `start` is the caller's point,
// returned unchanged for placement modes other than 0 and 1 (before the turn correction).
// Nothing is clamped to the image. The turn correction applies when AnchorCell is 4, the angle
// edit is enabled and |Angle| >= 1; it truncates toward zero (saturating at the int range).
gdi::POINT ComputePlacement(const PlacementQuery& query, int a, int b, gdi::POINT start = {});

// The same reading the window's members: ImageWidth/ImageHeight from `state`, the rest from
// `settings`, and whether the angle edit is enabled from `window`. x and y are in and out.
void ComputePlacement(int& x, int& y, int a, int b, const StampSettings& settings, const RunState& state,
                      StampWindow& window);
