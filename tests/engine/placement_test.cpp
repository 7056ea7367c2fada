/*
 * Checks where ComputePlacement puts the top left corner of an overlay box. A table runs the query
 * form through cells, exact points, turns and tiling; a separate test works out one turned corner
 * in doubles to pin the rounding. The last test covers the overload that gathers the same inputs
 * from the settings, the run state and the window.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/placement.h"
#include "recording_window.h"

namespace {

// W and H become the query's image size, a and b are the box's width and height, and x and y are
// the expected corner.
struct PlacementCase {
  const char* name;
  int W, H, a, b, mode, cell, exact_x, exact_y;
  double angle;
  bool angle_edit;
  int x, y;
};

// Cells count row by row with a margin of 20: cell 5 gives x = 800 - 200 - 20 = 580 and y = (600 -
// 50) / 2 = 275. The turn moves the corner about the box centre: for "centre 30", x = 400 - 86.6 -
// 12.5 = 300.9 and y = 300 - 21.7 + 50 = 328.3. Angles below 1 degree in size leave it alone. The
// correction depends on the remembered cell being 4, even in exact mode.
constexpr PlacementCase kCases[] = {
    // The nine cells on 800 × 600 with a 200 × 50 box.
    {"cell 0", 800, 600, 200, 50, 0, 0, 0, 0, 0, false, 20, 20},
    {"cell 1", 800, 600, 200, 50, 0, 1, 0, 0, 0, false, 300, 20},
    {"cell 2", 800, 600, 200, 50, 0, 2, 0, 0, 0, false, 580, 20},
    {"cell 3", 800, 600, 200, 50, 0, 3, 0, 0, 0, false, 20, 275},
    {"cell 4", 800, 600, 200, 50, 0, 4, 0, 0, 0, true, 300, 275},
    {"cell 5", 800, 600, 200, 50, 0, 5, 0, 0, 0, false, 580, 275},
    {"cell 6", 800, 600, 200, 50, 0, 6, 0, 0, 0, false, 20, 530},
    {"cell 7", 800, 600, 200, 50, 0, 7, 0, 0, 0, false, 300, 530},
    {"cell 8", 800, 600, 200, 50, 0, 8, 0, 0, 0, false, 580, 530},
    // The turn correction about the centre cell.
    {"centre 30", 800, 600, 200, 50, 0, 4, 0, 0, 30, true, 300, 328},
    {"centre -1", 800, 600, 200, 50, 0, 4, 0, 0, -1, true, 300, 273},
    {"centre +1", 800, 600, 200, 50, 0, 4, 0, 0, 1, true, 299, 276},
    {"centre 0.999", 800, 600, 200, 50, 0, 4, 0, 0, 0.999, true, 300, 275},
    {"centre 0.5", 800, 600, 200, 50, 0, 4, 0, 0, 0.5, true, 300, 275},
    {"640x480 -45", 640, 480, 151, 41, 0, 4, 0, 0, -45, true, 280, 171},
    {"exact, centre remembered", 800, 600, 200, 50, 1, 4, 10, 10, 30, true, 10, 63},
    {"exact, corner remembered", 800, 600, 200, 50, 1, 0, 10, 10, 30, true, 10, 10},
    {"exact beyond the image", 800, 600, 200, 50, 1, 0, 5000, -7, 0, true, 5000, -7},
    {"box wider than image", 100, 80, 151, 41, 0, 8, 0, 0, 0, false, -71, 19},
    // Halves truncate toward zero: W - a = 489 and -51.
    {"half of 489", 689, 600, 200, 50, 0, 1, 0, 0, 0, false, 244, 20},
    {"half of -51", 100, 600, 151, 50, 0, 1, 0, 0, 0, false, -25, 20},
    // With the angle edit disabled no correction happens, whatever the angle.
    {"edit disabled", 800, 600, 200, 50, 0, 4, 0, 0, 30, false, 300, 275},
    // Tiling leaves the caller's point alone.
    {"tiled", 800, 600, 200, 50, 2, 0, 10, 10, 0, false, 7, 9},
};

TEST(PlacementTest, WorkedExamplesAndCells) {
  for (const PlacementCase& c : kCases) {
    SCOPED_TRACE(c.name);
    PlacementQuery query;
    query.ImageWidth = c.W;
    query.ImageHeight = c.H;
    query.PlacementMode = c.mode;
    query.AnchorCell = c.cell;
    query.ExactX = c.exact_x;
    query.ExactY = c.exact_y;
    query.Angle = c.angle;
    query.AngleEditEnabled = c.angle_edit;
    // The point {7, 9} is the caller's old position. It matches no other expected result, so it
    // shows up if a mode fails to set the point.
    const gdi::POINT at = ComputePlacement(query, c.a, c.b, gdi::POINT{7, 9});
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

TEST(PlacementTest, NegativeResultsTruncateTowardZero) {
  // A box far wider than the image, turned: the corrected corner lies left of the image and
  // truncation must go toward zero, not down.
  PlacementQuery query;
  query.ImageWidth = 100;
  query.ImageHeight = 80;
  query.AnchorCell = 4;
  query.Angle = 30;
  query.AngleEditEnabled = true;
  const gdi::POINT at = ComputePlacement(query, 301, 41);
  // Step 1: (-100, 19); a2 150, b2 20, the corner turns about (50, 39).
  const double d = 0.5 * std::sqrt(301.0 * 301 + 41 * 41);
  // The half box (-150, 20) is divided by its diagonal d, turned by r radians, and scaled back by
  // d below.
  const double e = -150 / d, g = 20 / d, r = 30 * 0.017453292519943295;
  const double x = d * (std::cos(r) * e - std::sin(r) * g) + 50;
  const double y = 39 - d * (std::cos(r) * g + std::sin(r) * e);
  // Makes sure the example really is negative: x is about -89.9, so truncation gives -89 where
  // rounding down would give -90.
  ASSERT_LT(x, 0);
  EXPECT_EQ(at.x, static_cast<int>(x));
  EXPECT_EQ(at.y, static_cast<int>(y));
}

TEST(PlacementTest, WindowWrapperReadsTheMembers) {
  StampSettings settings;
  settings.AnchorCell = 4;
  settings.Angle = 30;
  RunState state;
  state.ImageWidth = 800;
  state.ImageHeight = 600;
  RecordingWindow window;
  int x = 0, y = 0;
  // This overload writes through x and y, takes the image size from the state and asks the window
  // whether the angle edit is enabled.
  ComputePlacement(x, y, 200, 50, settings, state, window);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 328);
  window.angle_edit_enabled = false;
  // x and y still hold the turned result, so 275 shows that the position is computed afresh and
  // not adjusted from the old value.
  ComputePlacement(x, y, 200, 50, settings, state, window);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 275);
}

}  // namespace
