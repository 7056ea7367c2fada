#include <cmath>
#include <cstdint>

#include "engine/placement.h"
#include "engine/stamp_effects.h"
#include "engine/truncate.h"

namespace {

// Integer half, truncated toward zero (half of -51 is -25), as C++ division does.
constexpr std::int64_t Half(std::int64_t value) { return value / 2; }

}  // namespace

gdi::POINT ComputePlacement(const PlacementQuery& query, int a, int b, gdi::POINT start) {
  // Sums are formed in 64 bits: exact coordinates are typed without bounds, and a wrapped sum
  // would throw the box anywhere. Within the int range the results are the 32-bit ones.
  const std::int64_t W = query.ImageWidth, H = query.ImageHeight;
  std::int64_t x = start.x, y = start.y;
  if (query.PlacementMode == 0) {
    const int column = query.AnchorCell % 3;
    const int row = query.AnchorCell / 3;
    if (query.AnchorCell >= 0 && query.AnchorCell <= 8) {
      const std::int64_t margin = query.Margin;
      x = column == 0 ? margin : column == 1 ? Half(W - a) : W - a - margin;
      y = row == 0 ? margin : row == 1 ? Half(H - b) : H - b - margin;
    }
  } else if (query.PlacementMode == 1) {
    x = query.ExactX;
    y = query.ExactY;
  }

  if (query.AnchorCell == 4 && query.AngleEditEnabled && std::fabs(query.Angle) >= 1.0) {
    // Turn the box about its centre (x + a/2, y + b/2): the corner lies at half the diagonal d
    // from the centre in the direction (e, g), the vertical axis pointing up.
    const std::int64_t a2 = Half(a), b2 = Half(b);
    const std::int64_t squares = static_cast<std::int64_t>(a) * a + static_cast<std::int64_t>(b) * b;
    const double d = 0.5 * std::sqrt(static_cast<double>(squares));
    if (d > 0.0) {  // a box without area turns about itself
      const double e = static_cast<double>(-a2) * (1.0 / d);
      const double g = static_cast<double>(b2) * (1.0 / d);
      const double r = query.Angle * 0.017453292519943295;
      const double cr = std::cos(r), sr = std::sin(r);
      const double new_x = d * (cr * e - sr * g) + static_cast<double>(a2 + x);
      const double new_y = static_cast<double>(y + b2) - d * (cr * g + sr * e);
      return gdi::POINT{TruncToInt(new_x), TruncToInt(new_y)};
    }
  }
  return gdi::POINT{ClampToInt(x), ClampToInt(y)};
}

void ComputePlacement(int& x, int& y, int a, int b, const StampSettings& settings, const RunState& state,
                      StampWindow& window) {
  PlacementQuery query;
  query.ImageWidth = state.ImageWidth;
  query.ImageHeight = state.ImageHeight;
  query.PlacementMode = settings.PlacementMode;
  query.AnchorCell = settings.AnchorCell;
  query.ExactX = settings.ExactX;
  query.ExactY = settings.ExactY;
  query.Angle = settings.Angle;
  query.AngleEditEnabled = window.IsAngleEditEnabled();
  query.Margin = MarginOf(settings).For(state.ImageWidth, state.ImageHeight);
  const gdi::POINT placed = ComputePlacement(query, a, b, gdi::POINT{x, y});
  x = placed.x;
  y = placed.y;
}

PlacementQuery PlacementQueryFor(const StampSettings& settings, bool angle_edit_enabled) {
  PlacementQuery query;
  query.PlacementMode = settings.PlacementMode;
  query.AnchorCell = settings.AnchorCell;
  query.ExactX = settings.ExactX;
  query.ExactY = settings.ExactY;
  query.Angle = settings.Angle;
  query.AngleEditEnabled = angle_edit_enabled;
  query.Margin = settings.MarginPixels;
  return query;
}
