/*
 * Derives grid steps for tiled overlays from the upright box that encloses one turned copy.
 */
#include "engine/tile_steps.h"

#include <cmath>

#include "engine/truncate.h"

namespace {

// A zero step would keep the tiling loops from ever advancing.
int AtLeastOne(int step) { return step < 1 ? 1 : step; }

TileSteps EnclosingSteps(int width, int height, double degrees, double gap) {
  const double theta = TurnAngle(degrees);
  const double c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
  TileSteps steps;
  // A 100 by 20 picture at 90 degrees with gap 10 steps 30 across, 110 down.
  steps.Horizontal = AtLeastOne(TruncToInt(c * width + s * height + gap));
  steps.Vertical = AtLeastOne(TruncToInt(s * width + c * height + gap));
  return steps;
}

}  // namespace

// Negated because y grows downward, where a positive theta would turn clockwise.
double TurnAngle(double degrees) { return degrees * -0.017453292519943295; }

gdi::XFORM TurnTransform(double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  gdi::XFORM turn;
  turn.eM11 = static_cast<float>(c);
  turn.eM12 = static_cast<float>(s);
  turn.eM21 = static_cast<float>(-s);
  turn.eM22 = static_cast<float>(c);
  turn.eDx = 0;
  turn.eDy = 0;
  return turn;
}

TileSteps TiledTextSteps(int cx, int cy, double degrees) { return EnclosingSteps(cx, cy, degrees, 0.0); }

TileSteps TiledImageSteps(int w, int h, double degrees) {
  return EnclosingSteps(w, h, degrees, kTileImageGap);
}
