#include <gtest/gtest.h>

#include "engine/stamp_pass.h"
#include "engine_fixture.h"
#include "recording_window.h"

namespace {

constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kRed = 0xFFFF0000;

class StampImageTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    settings_.OverlayKind = 1;
    settings_.Transparency = 0;
    settings_.OverlayImagePath = root_ + "/overlay.png";
  }
  void WriteOverlay(const Pixels& pixels, bool with_alpha = false) {
    ASSERT_TRUE(WriteImage(settings_.OverlayImagePath, pixels, codec::kImageFormatPNG, with_alpha));
  }
  // Runs the renderer for the settings over one listed image and returns the stamped copy.
  Pixels Stamp(const Pixels& input, RecordingWindow& window) {
    AddImage("a.png", input);
    ListFiles({"a.png"});
    EXPECT_EQ(RunRenderer(settings_, state_, window), 1);
    return ReadImage(target_ + "/Image_a.png");
  }
};

// Red at 254/255 over blue.
void ExpectOverlay(const Pixels& out, int x, int y) {
  const std::uint32_t c = out.At(x, y);
  EXPECT_GE(Red(c), 252) << x << "," << y;
  EXPECT_LE(Blue(c), 3) << x << "," << y;
}
void ExpectUntouched(const Pixels& out, int x, int y) { EXPECT_EQ(out.At(x, y), kBlue) << x << "," << y; }

TEST_F(StampImageTest, SinglePictureAtTheTopLeftCell) {
  WriteOverlay(Pixels::Filled(30, 20, kRed));
  settings_.AnchorCell = 0;
  settings_.Angle = 30;  // the angle edit is disabled at a corner: not turned
  RecordingWindow window;
  window.angle_edit_enabled = false;
  const Pixels out = Stamp(Pixels::Filled(100, 80, kBlue), window);
  ASSERT_EQ(out.width, 100);
  ExpectOverlay(out, 20, 20);
  ExpectOverlay(out, 49, 39);
  ExpectUntouched(out, 19, 20);
  ExpectUntouched(out, 20, 19);
  ExpectUntouched(out, 50, 39);
  ExpectUntouched(out, 49, 40);
  EXPECT_EQ(state_.StampedCount, 1);
}

TEST_F(StampImageTest, SinglePictureTurnedAboveTheImageLeavesNoTrace) {
  WriteOverlay(Pixels::Filled(30, 20, kRed));
  settings_.PlacementMode = 1;
  settings_.AnchorCell = 0;
  settings_.ExactX = 10;
  settings_.ExactY = 0;
  settings_.Angle = 90;
  RecordingWindow window;
  const Pixels input = Pixels::Filled(100, 80, kBlue);
  EXPECT_EQ(Stamp(input, window).argb, input.argb);
  EXPECT_EQ(state_.StampedCount, 1);

  // Lower down the same turn covers x 10..30 and y 20..50: the picture's top edge runs upward.
  settings_.ExactY = 50;
  const Pixels turned = Stamp(input, window);
  ExpectOverlay(turned, 15, 30);
  ExpectOverlay(turned, 28, 48);
  ExpectUntouched(turned, 15, 55);
  ExpectUntouched(turned, 35, 30);
  ExpectUntouched(turned, 15, 15);
}

TEST_F(StampImageTest, FullTransparencyLeavesPixelsButCountsAsStamped) {
  WriteOverlay(Pixels::Filled(30, 20, kRed));
  settings_.Transparency = 100;
  const Pixels input = Gradient(90, 70);
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    settings_.PlacementMode = mode;
    state_.StampedCount = 0;
    RecordingWindow window;
    EXPECT_EQ(Stamp(input, window).argb, input.argb);
    EXPECT_EQ(state_.StampedCount, 1);
  }
}

TEST_F(StampImageTest, OverlayTransparencyIsHonoured) {
  // A 20 × 20 logo: a red 10 × 10 square on a transparent background that holds green.
  Pixels logo = Pixels::Filled(20, 20, 0x0000FF00);
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) logo.At(x, y) = kRed;
  WriteOverlay(logo, /*with_alpha=*/true);
  settings_.AnchorCell = 0;
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    settings_.PlacementMode = mode;
    RecordingWindow window;
    const Pixels out = Stamp(Pixels::Filled(60, 60, kBlue), window);
    ASSERT_EQ(out.width, 60);
    const int origin = mode == 0 ? 20 : 0;
    ExpectOverlay(out, origin + 7, origin + 7);
    ExpectUntouched(out, origin + 2, origin + 2);   // transparent: no box
    ExpectUntouched(out, origin + 17, origin + 10);
    for (std::uint32_t c : out.argb) ASSERT_LT(Green(c), 8) << "the transparent background showed";
  }
}

TEST_F(StampImageTest, TiledPictureGrid) {
  // 20 × 10 copies, steps 30 and 20: 10-pixel gaps between them.
  WriteOverlay(Pixels::Filled(20, 10, kRed));
  settings_.PlacementMode = 2;
  RecordingWindow window;
  const Pixels out = Stamp(Pixels::Filled(100, 60, kBlue), window);
  ASSERT_EQ(out.width, 100);
  for (int gx = 0; gx < 100; gx += 30) {
    for (int gy = 0; gy < 60; gy += 20) {
      SCOPED_TRACE(testing::Message() << gx << "," << gy);
      ExpectOverlay(out, gx, gy);
      if (gx + 19 < 100) ExpectOverlay(out, gx + 19, gy + 9);
      if (gx + 25 < 100) ExpectUntouched(out, gx + 25, gy + 5);
      ExpectUntouched(out, gx + 5, gy + 15);
    }
  }
}

TEST_F(StampImageTest, TiledPictureTurnedOnItsSide) {
  // At 90° every copy stands on its side above its grid point: rows start at 0, 110, ..., so
  // the top row leaves nothing and the copy of row 1 (y = 110) covers y 10..110.
  WriteOverlay(Pixels::Filled(100, 50, kRed));
  settings_.PlacementMode = 2;
  settings_.Angle = 90;
  RecordingWindow window;
  const Pixels out = Stamp(Pixels::Filled(120, 100, kBlue), window);
  ExpectOverlay(out, 25, 50);    // column 0: x 0..50
  ExpectUntouched(out, 55, 50);  // the 10-pixel gap before column 1 at x 60
  ExpectOverlay(out, 65, 50);
  ExpectUntouched(out, 25, 5);   // above the copies of row 1

  // Turned clockwise the copies reach left of their grid points: x 70..120 shows only because
  // the grid has a column at x = 120, one step past the right edge.
  settings_.Angle = -90;
  const Pixels clockwise = Stamp(Pixels::Filled(120, 100, kBlue), window);
  ExpectOverlay(clockwise, 40, 50);    // column 60: x 10..60
  ExpectUntouched(clockwise, 65, 50);  // the gap
  ExpectOverlay(clockwise, 95, 50);    // column 120
}

}  // namespace
