// Grid spacing of the tiled overlays: the box enclosing one turned copy, plus a gap for pictures.
#pragma once

#include "platform/gdi/types.h"

// Distances between neighbouring grid points, in pixels; always at least 1, so a grid ends.
struct TileSteps {
  int Horizontal = 1;
  int Vertical = 1;
};

// Gap kept between the enclosing boxes of neighbouring picture copies, in pixels.
inline constexpr int kTileImageGap = 10;

// The turn angle the tiled overlays and the single picture use: -angle in radians.
double TurnAngle(double degrees);

// A world transform turning by `theta` radians (cos, sin, -sin, cos), each value formed in
// double and stored as a float; no offset.
gdi::XFORM TurnTransform(double theta);

// Text cells of extent cx × cy turned by `degrees`: trunc(|cos|·cx + |sin|·cy) across and
// trunc(|sin|·cx + |cos|·cy) down, so neighbouring cells touch. A step of 0 (a text without
// advance) becomes 1.
TileSteps TiledTextSteps(int cx, int cy, double degrees);

// Picture copies of w × h turned by `degrees`: the enclosing box plus kTileImageGap each way,
// truncated; at least 1 as well.
TileSteps TiledImageSteps(int w, int h, double degrees);
