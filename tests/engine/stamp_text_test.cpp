#include <gtest/gtest.h>

#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/tile_steps.h"
#include "engine_fixture.h"
#include "platform/gdi/dc.h"
#include "recording_window.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF204060;

class StampTextTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    settings_.OverlayText = "AB";
    settings_.TextColor = 0xFFFFFF;
    settings_.Transparency = 0;
  }
  // The overlay text's extent in the unturned font, as the renderers measure it.
  gdi::SIZE Extent() const {
    auto screen = gdi::Dc::GetDC();
    auto dc = gdi::Dc::CreateCompatibleDC(screen.get());
    dc->SelectObject(settings_.TextFont);
    gdi::SIZE size;
    dc->GetTextExtentPoint32(settings_.OverlayText.data(), static_cast<int>(settings_.OverlayText.size()), &size);
    return size;
  }
};

TEST_F(StampTextTest, SingleTextAtTheBottomRightCell) {
  const Pixels input = Pixels::Filled(240, 140, kBackground);
  AddImage("a.png", input);
  ListFiles({"a.png"});
  settings_.AnchorCell = 8;
  RecordingWindow window;
  window.angle_edit_enabled = false;
  EXPECT_EQ(StampSingleText(settings_, state_, window), 1);
  EXPECT_EQ(state_.StampedCount, 1);
  EXPECT_EQ(state_.ImageWidth, 240);
  EXPECT_EQ(state_.ImageHeight, 140);

  const Pixels out = ReadImage(target_ + "/Text_a.png");
  ASSERT_EQ(out.width, 240);
  const gdi::SIZE extent = Extent();
  ASSERT_GT(extent.cx, 0);
  const int x = 240 - extent.cx - 20, y = 140 - extent.cy - 20;
  int ink_left = 1 << 20, ink_right = -1, ink_top = 1 << 20, ink_bottom = -1;
  for (int py = 0; py < out.height; ++py) {
    for (int px = 0; px < out.width; ++px) {
      const bool inside_blend = px >= x - 10 && px < x + extent.cx + 10 && py >= y - 10 && py < y + extent.cy + 10;
      if (!inside_blend) {
        ASSERT_EQ(out.At(px, py), input.At(px, py)) << px << "," << py;
      } else if (ColourDistance(out.At(px, py), kBackground) > 40) {
        ink_left = std::min(ink_left, px), ink_right = std::max(ink_right, px);
        ink_top = std::min(ink_top, py), ink_bottom = std::max(ink_bottom, py);
      }
    }
  }
  ASSERT_GE(ink_right, 0) << "no text drawn";
  // The text cell keeps 20 pixels to the right and bottom edges.
  EXPECT_GE(ink_left, x - 1);
  EXPECT_LE(ink_right, 240 - 20);
  EXPECT_GE(ink_top, y - 1);
  EXPECT_LE(ink_bottom, 140 - 20);
  EXPECT_GT(ink_right, x + extent.cx / 2);  // the second letter reaches the cell's right half

  // The same text placed exactly at (W - cx - 20, H - cy - 20) gives the same file.
  settings_.PlacementMode = 1;
  settings_.ExactX = x;
  settings_.ExactY = y;
  ASSERT_EQ(StampSingleText(settings_, state_, window), 1);
  EXPECT_EQ(ReadImage(target_ + "/Text_a.png").argb, out.argb);
  settings_.ExactX = x + 1;
  ASSERT_EQ(StampSingleText(settings_, state_, window), 1);
  EXPECT_NE(ReadImage(target_ + "/Text_a.png").argb, out.argb);
}

TEST_F(StampTextTest, FullTransparencyLeavesPixelsButCountsAsStamped) {
  const Pixels input = Gradient(120, 90);
  AddImage("a.png", input);
  ListFiles({"a.png"});
  settings_.Transparency = 100;
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    settings_.PlacementMode = mode;
    state_.StampedCount = 0;
    RecordingWindow window;
    ASSERT_EQ(RunRenderer(settings_, state_, window), 1);
    EXPECT_EQ(state_.StampedCount, 1);
    EXPECT_EQ(ReadImage(target_ + "/Text_a.png").argb, input.argb);
  }
}

// The tiled text shows a copy at every grid point: the strongest ink pixel of one text drawn
// alone at a grid point reappears, shifted by whole steps, at every other grid point.
TEST_F(StampTextTest, TiledTextCopiesAtTheGridPoints) {
  const int W = 400, H = 300;
  AddImage("a.png", Pixels::Filled(W, H, kBackground));
  ListFiles({"a.png"});
  settings_.OverlayText = "A";
  const gdi::SIZE extent = Extent();
  for (double angle : {0.0, 30.0, -30.0, 90.0}) {
    SCOPED_TRACE(angle);
    settings_.Angle = angle;
    const TileSteps steps = TiledTextSteps(extent.cx, extent.cy, angle);

    settings_.PlacementMode = 2;
    RecordingWindow tiled_window;
    ASSERT_EQ(StampTiledText(settings_, state_, tiled_window), 1);
    const Pixels tiled = ReadImage(target_ + "/Text_a.png");

    // One text alone at the grid point (2, 2), turned the same way about the same corner.
    settings_.PlacementMode = 1;
    settings_.AnchorCell = 0;
    settings_.ExactX = 2 * steps.Horizontal;
    settings_.ExactY = 2 * steps.Vertical;
    RecordingWindow single_window;
    ASSERT_EQ(StampSingleText(settings_, state_, single_window), 1);
    const Pixels single = ReadImage(target_ + "/Text_a.png");
    ASSERT_EQ(single.width, W);

    int best = 0, bx = 0, by = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (const int d = ColourDistance(single.At(x, y), kBackground); d > best) best = d, bx = x, by = y;
    ASSERT_GT(best, 100);
    int checked = 0;
    // Every grid point, the ones past the right and bottom edges included.
    for (int i = -2; bx + i * steps.Horizontal < W; ++i) {
      for (int j = -2; by + j * steps.Vertical < H; ++j) {
        const int x = bx + i * steps.Horizontal, y = by + j * steps.Vertical;
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        ++checked;
        EXPECT_GT(ColourDistance(tiled.At(x, y), kBackground), best / 2) << "copy " << i + 2 << "," << j + 2;
      }
    }
    EXPECT_GE(checked, 4);
  }
}

}  // namespace

namespace {

class SingleTextEdgeTest : public EngineFixture {};

// A single text that an edge of the picture cuts, turned or not, is that part of the same text
// on a larger picture: the picture cut out of the larger one and stamped at the same place
// comes out as the same cut of the larger one's copy, pixel for pixel, whichever edge cuts the
// text, with the outline's and shadow's ink too.
TEST_F(SingleTextEdgeTest, TextCutByAnEdgeIsThePartOfTheWholeText) {
  constexpr int kBigW = 320, kBigH = 220, kLeft = 70, kTop = 60, kW = 180, kH = 100;
  const Pixels big = Gradient(kBigW, kBigH, 11);
  Pixels cut = Pixels::Filled(kW, kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) cut.At(x, y) = big.At(kLeft + x, kTop + y);
  AddImage("big.png", big);
  AddImage("cut.png", cut);
  settings_.OverlayText = "Pictora";
  settings_.TextColor = 0xFFF0E0;
  settings_.Transparency = 30;
  settings_.PlacementMode = 1;
  settings_.AnchorCell = 0;
  settings_.OutlineWidth = 2;
  settings_.Shadow = true;
  settings_.ShadowX = 4;
  settings_.ShadowY = 3;
  settings_.ShadowBlur = 3;

  struct Case {
    const char* name;
    int x, y;  // the text's corner on the cut picture
    double angle;
  };
  constexpr Case kCases[] = {
      {"inside", 30, 30, 0},          {"left edge", -25, 30, 0},     {"top edge", 40, -12, 0},
      {"right edge", 140, 40, 0},     {"bottom edge", 30, 85, 0},    {"corner", -20, -10, 0},
      {"turned, left edge", -10, 60, 30}, {"turned, bottom right", 120, 70, -40}, {"outside", 400, 300, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    settings_.Angle = c.angle;
    RecordingWindow window;
    window.angle_edit_enabled = true;
    ListFiles({"cut.png"});
    settings_.ExactX = c.x;
    settings_.ExactY = c.y;
    ASSERT_EQ(StampSingleText(settings_, state_, window), 1);
    const Pixels small_out = ReadImage(target_ + "/Text_cut.png");
    ListFiles({"big.png"});
    settings_.ExactX = c.x + kLeft;
    settings_.ExactY = c.y + kTop;
    ASSERT_EQ(StampSingleText(settings_, state_, window), 1);
    const Pixels big_out = ReadImage(target_ + "/Text_big.png");
    ASSERT_EQ(small_out.width, kW);
    ASSERT_EQ(big_out.width, kBigW);
    int changed = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(small_out.At(x, y), big_out.At(kLeft + x, kTop + y)) << x << "," << y;
        if (small_out.At(x, y) != cut.At(x, y)) ++changed;
      }
    }
    if (c.x < kW && c.y < kH) {
      EXPECT_GT(changed, 0);  // the text shows where it reaches the picture
    }
  }
}

}  // namespace
