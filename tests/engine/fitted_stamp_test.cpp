// The stamp fitted to each picture: size and margin relative to the picture, outline and shadow,
// several lines aligned to the anchor's side, and the single text's ink never cut.
#include <gtest/gtest.h>

#include "engine/image_overlay_pass.h"
#include "engine/stamp_pass.h"
#include "engine/text_overlay_pass.h"
#include "engine_fixture.h"
#include "platform/gdi/dc.h"
#include "recording_window.h"

namespace {

constexpr std::uint32_t kBackground = 0xFF204060;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The box (inclusive) of the pixels that differ from `background` by more than `threshold`.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Any() const { return right >= 0; }
};
Ink InkOf(const Pixels& p, std::uint32_t background, int threshold = 60) {
  Ink ink;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (ColourDistance(p.At(x, y), background) > threshold) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

class FittedStampTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    settings_.OverlayText = "Pictora";
    settings_.TextColor = 0xFFFFFF;
    settings_.Transparency = 0;
  }
  // Stamps the listed files with the renderer the settings choose.
  void Stamp(bool angle_edit_enabled = true) {
    RecordingWindow window;
    window.angle_edit_enabled = angle_edit_enabled;
    state_.StampedCount = state_.FailedCount = 0;
    ASSERT_EQ(RunRenderer(settings_, state_, window), 1);
    ASSERT_EQ(state_.FailedCount, 0);
  }
  std::string Output(const std::string& name) const {
    return target_ + (settings_.OverlayKind == 0 ? "/Text_" : "/Image_") + name;
  }
};

// The same settings on a small and a large picture of other proportions: the ink takes the same
// share of the width, and sits at the same place relative to the picture's sides.
TEST_F(FittedStampTest, SizeAndMarginRelativeToThePictureScaleTheInkBox) {
  ASSERT_TRUE(WriteImage(source_ + "/small.bmp", Pixels::Filled(400, 300, kBackground), codec::kImageFormatBMP));
  ASSERT_TRUE(WriteImage(source_ + "/large.bmp", Pixels::Filled(6000, 4000, kBackground), codec::kImageFormatBMP));
  ASSERT_TRUE(WriteImage(root_ + "/logo.png", Gradient(90, 40), codec::kImageFormatPNG));
  ListFiles({"large.bmp", "small.bmp"});
  struct Case {
    const char* name;
    int kind;  // 0 text, 1 picture
    int anchor;
    const char* text;
    double size, margin;
  };
  static constexpr Case kCases[] = {
      {"text top left", 0, 0, "Pictora", 30, 3},
      {"two lines bottom right", 0, 8, "Pictora\n2025", 25, 5},
      {"picture top right", 1, 2, "", 35, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    settings_.OverlayKind = c.kind;
    settings_.OverlayText = c.text;
    settings_.OverlayImagePath = root_ + "/logo.png";
    settings_.AnchorCell = c.anchor;
    settings_.SizePercent = c.size;
    settings_.MarginPercent = c.margin;
    Stamp();
    struct Relative {
      double left, width, height, anchor_y;
    } relative[2];
    const char* names[] = {"small.bmp", "large.bmp"};
    for (int i = 0; i < 2; ++i) {
      const Pixels out = ReadImage(Output(names[i]));
      ASSERT_GT(out.width, 0);
      const Ink ink = InkOf(out, kBackground);
      ASSERT_TRUE(ink.Any());
      const double W = out.width, H = out.height;
      const int row = c.anchor / 3;
      const double y = row == 0 ? ink.top : row == 1 ? (ink.top + ink.bottom + 1) / 2.0 : ink.bottom + 1;
      relative[i] = {ink.left / W, (ink.right + 1 - ink.left) / W, (ink.bottom + 1 - ink.top) / W, y / H};
    }
    EXPECT_NEAR(relative[0].left, relative[1].left, 0.01);
    EXPECT_NEAR(relative[0].width, relative[1].width, 0.01);
    EXPECT_NEAR(relative[0].height, relative[1].height, 0.01);
    EXPECT_NEAR(relative[0].anchor_y, relative[1].anchor_y, 0.01);
    if (c.kind == 1) {
      EXPECT_NEAR(relative[1].width, c.size / 100, 0.002);
    }
  }
}

TEST_F(FittedStampTest, TiledGridsFollowTheScaledSize) {
  settings_.SizePercent = 10;
  settings_.Angle = 30;
  settings_.OverlayText = "Pictora";
  auto text = BeginTiledTextPass(settings_);
  const TileSteps text_small = TextStampFor(*text, 400).Steps, text_large = TextStampFor(*text, 6000).Steps;
  EXPECT_NEAR(text_large.Horizontal, 15.0 * text_small.Horizontal, 0.01 * 6000);
  EXPECT_NEAR(text_large.Vertical, 15.0 * text_small.Vertical, 0.01 * 6000);

  ASSERT_TRUE(WriteImage(root_ + "/logo.png", Gradient(90, 40), codec::kImageFormatPNG));
  settings_.OverlayImagePath = root_ + "/logo.png";
  auto picture = BeginTiledImagePass(settings_);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(FitStampTo(*picture, 400));
  const TileSteps image_small = picture->Steps;
  EXPECT_EQ(picture->OverlayWidth, 40);
  ASSERT_TRUE(FitStampTo(*picture, 6000));
  EXPECT_EQ(picture->OverlayWidth, 600);
  // The gap between copies stays kTileImageGap pixels; the copies' boxes scale.
  EXPECT_NEAR(picture->Steps.Horizontal - kTileImageGap, 15.0 * (image_small.Horizontal - kTileImageGap), 15);
}

TEST_F(FittedStampTest, OutlineShowsWhiteTextOnWhiteAndShadowFallsAtItsOffset) {
  AddImage("white.png", Pixels::Filled(300, 120, kWhite));
  AddImage("dark.png", Pixels::Filled(300, 120, kBackground));
  ListFiles({"white.png", "dark.png"});
  settings_.AnchorCell = 0;
  Stamp(false);
  EXPECT_EQ(ReadImage(Output("white.png")).argb, Pixels::Filled(300, 120, kWhite).argb) << "white on white is lost";
  const Ink text = InkOf(ReadImage(Output("dark.png")), kBackground);
  ASSERT_TRUE(text.Any());

  settings_.OutlineWidth = 3;
  Stamp(false);
  const Pixels outlined = ReadImage(Output("white.png"));
  int dark = 0;
  for (std::uint32_t c : outlined.argb) dark += ColourDistance(c, kWhite) > 200;
  EXPECT_GT(dark, 200) << "the outline draws dark ink round the white letters";
  const Ink ring = InkOf(outlined, kWhite);
  // Placement takes the outline into the box: the outlined text moved 3 pixels right and down,
  // so its ink starts where the plain text's did.
  EXPECT_NEAR(ring.left, text.left, 1);
  EXPECT_NEAR(ring.top, text.top, 1);

  settings_.OutlineWidth = 0;
  settings_.Shadow = true;
  settings_.ShadowX = 7;
  settings_.ShadowY = 5;
  settings_.ShadowColor = 0x000000;
  Stamp(false);
  const Pixels shadowed = ReadImage(Output("white.png"));
  const Ink shadow = InkOf(shadowed, kWhite);
  // The text keeps its place (the shadow only adds to the right and below), its shadow lies
  // the offset away.
  EXPECT_NEAR(shadow.right, text.right + 7, 1);
  EXPECT_NEAR(shadow.bottom, text.bottom + 5, 1);
  EXPECT_NEAR(shadow.left, text.left + 7, 1);
  EXPECT_NEAR(shadow.top, text.top + 5, 1);

  // Under transparency 100 neither leaves anything, on text or picture.
  settings_.OutlineWidth = 3;
  settings_.ShadowBlur = 4;
  settings_.Transparency = 100;
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    settings_.OverlayKind = kind;
    ASSERT_TRUE(WriteImage(root_ + "/logo.png", Pixels::Filled(40, 30, kWhite), codec::kImageFormatPNG));
    settings_.OverlayImagePath = root_ + "/logo.png";
    Stamp(false);
    EXPECT_EQ(ReadImage(Output("white.png")).argb, Pixels::Filled(300, 120, kWhite).argb);
  }
}

TEST_F(FittedStampTest, PictureOutlineAndShadowSurroundTheOpaquePart) {
  // A white square with a transparent border, on white: only the outline and shadow show.
  Pixels logo = Pixels::Filled(40, 40, 0x00000000);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) logo.At(x, y) = kWhite;
  ASSERT_TRUE(WriteImage(root_ + "/logo.png", logo, codec::kImageFormatPNG, true));
  AddImage("white.png", Pixels::Filled(200, 150, kWhite));
  ListFiles({"white.png"});
  settings_.OverlayKind = 1;
  settings_.OverlayImagePath = root_ + "/logo.png";
  settings_.PlacementMode = 1;
  settings_.AnchorCell = 0;
  settings_.ExactX = 50;
  settings_.ExactY = 40;
  settings_.OutlineWidth = 4;
  settings_.OutlineColor = 0x0000FF;  // red
  Stamp();
  const Pixels out = ReadImage(Output("white.png"));
  const Ink ring = InkOf(out, kWhite);
  // The stamp's box starts 4 pixels before the picture: the square's edge lies at 4 + 10, and
  // the ring of 4 pixels round it.
  EXPECT_EQ(ring.left, 50 + 10);
  EXPECT_EQ(ring.right, 50 + 4 + 30 + 4 - 1);
  EXPECT_EQ(out.At(50 + 4 + 20, 40 + 4 + 20), kWhite) << "the square itself";
  EXPECT_GT(Red(out.At(50 + 11, 40 + 24)), 200);
  EXPECT_LT(Green(out.At(50 + 11, 40 + 24)), 40);

  settings_.OutlineWidth = 0;
  settings_.Shadow = true;
  settings_.ShadowX = 6;
  settings_.ShadowY = -3;
  Stamp();
  const Ink shadow = InkOf(ReadImage(Output("white.png")), kWhite);
  // No room is needed left and below; 3 rows above for the shadow's rise.
  EXPECT_EQ(shadow.left, 50 + 10 + 6 - 0);
  EXPECT_EQ(shadow.right, 50 + 30 + 6 - 1);
  EXPECT_EQ(shadow.top, 40 + 3 + 10 - 3);
  EXPECT_EQ(shadow.bottom, 40 + 3 + 30 - 3 - 1);
}

// Lines of different lengths line up on the anchor's side; the block as a whole keeps the margin.
TEST_F(FittedStampTest, LinesAlignToTheAnchorColumn) {
  AddImage("a.png", Pixels::Filled(500, 300, kBackground));
  ListFiles({"a.png"});
  settings_.OverlayText = "I\nIIIIII\nIII";
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    settings_.AnchorCell = 3 + column;
    Stamp(column == 1);
    const Pixels out = ReadImage(Output("a.png"));
    // Each run of inked rows is one line.
    std::vector<Ink> lines;
    bool inside = false;
    for (int y = 0; y < out.height; ++y) {
      Ink row;
      for (int x = 0; x < out.width; ++x)
        if (ColourDistance(out.At(x, y), kBackground) > 60) row.left = std::min(row.left, x), row.right = std::max(row.right, x);
      if (row.right < 0) {
        inside = false;
        continue;
      }
      if (!inside) lines.emplace_back(), inside = true;
      lines.back().left = std::min(lines.back().left, row.left);
      lines.back().right = std::max(lines.back().right, row.right);
    }
    ASSERT_EQ(lines.size(), 3u);
    for (const Ink& line : lines) {
      const int along = column == 0 ? line.left - lines[1].left
                        : column == 1 ? (line.left + line.right) - (lines[1].left + lines[1].right)
                                      : line.right - lines[1].right;
      EXPECT_NEAR(along, 0, column == 1 ? 2 : 1);
    }
    EXPECT_LT(lines[0].right - lines[0].left, (lines[1].right - lines[1].left) / 3);
    EXPECT_GE(lines[1].left, column == 0 ? 20 : 0);
    EXPECT_LE(lines[1].right, column == 2 ? 500 - 20 : 500);
  }
}

// A large italic "f" overhangs its cell to the left and reaches above it: every pixel of its ink
// is blended, exactly as a blend of the whole picture would.
TEST_F(FittedStampTest, ItalicLineIsNeverCut) {
  const Pixels input = Pixels::Filled(700, 500, kBackground);
  AddImage("a.png", input);
  ListFiles({"a.png"});
  gdi::LOGFONT description;
  description.lfHeight = -200;
  description.lfItalic = 1;
  std::snprintf(description.lfFaceName, gdi::LF_FACESIZE, "%s", "DejaVu Serif");
  settings_.TextFont = gdi::CreateFontIndirect(description);
  settings_.OverlayText = "fff";
  settings_.PlacementMode = 1;
  settings_.AnchorCell = 0;
  settings_.ExactX = 120;
  settings_.ExactY = 120;
  Stamp();
  const Pixels out = ReadImage(Output("a.png"));

  // The same text drawn and blended over the whole picture.
  auto screen = gdi::Dc::GetDC();
  auto dc = gdi::Dc::CreateCompatibleDC(screen.get());
  gdi::BITMAPINFO info;
  info.bmiHeader.biWidth = 700;
  info.bmiHeader.biHeight = -500;
  info.bmiHeader.biBitCount = 32;
  gdi::HBITMAP bitmap = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
  ASSERT_TRUE(dc->SelectObject(bitmap));
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 700; ++x) reinterpret_cast<std::uint32_t*>(bitmap->TopRow(y))[x] = kBackground;
  dc->SelectObject(settings_.TextFont);
  dc->SetBkMode(gdi::TRANSPARENT);
  dc->SetTextColor(0xFFFFFF);
  gdi::SIZE cell;
  dc->GetTextExtentPoint32("fff", 3, &cell);
  ASSERT_TRUE(dc->TextOut(120, 120, "fff", 3));
  int beyond_the_old_rectangle = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 700; ++x) {
      const std::uint32_t drawn = reinterpret_cast<std::uint32_t*>(bitmap->TopRow(y))[x] | 0xFF000000u;
      const bool in_cell_and_margin = x >= 110 && x < 130 + cell.cx && y >= 110 && y < 130 + cell.cy;
      if (drawn != kBackground && !in_cell_and_margin) ++beyond_the_old_rectangle;
      // Alpha 254 of 255: within a step of the drawn colour.
      ASSERT_LE(ColourDistance(out.At(x, y), drawn), 1) << x << "," << y;
    }
  }
  EXPECT_GT(beyond_the_old_rectangle, 50) << "the overhang lies outside the cell and its 10-pixel margin";
}

}  // namespace
