// AlphaBlend: constant-alpha arithmetic, argument checks, clipping, the placement of turned
// copies, smooth edges, per-pixel alpha, indexed and mixed formats, and reuse of resampled copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "dib_fixture.h"
#include "platform/gdi/dc.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Constant;
using gdi_test::MakeSection;
using gdi_test::Turn;

std::uint32_t Pattern(int x, int y) {
  return (static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) << 16) |
         (static_cast<std::uint32_t>((x * 5 + y * 53 + 17) & 0xFF) << 8) | ((x * y * 3 + 200) & 0xFF);
}

void FillPattern(Canvas& canvas, int dx = 0, int dy = 0) {
  for (int y = 0; y < canvas.Dib().Height(); ++y) {
    for (int x = 0; x < canvas.Dib().Width(); ++x) canvas.Set(x, y, Pattern(x + dx, y + dy));
  }
}

int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Places the destination context's logical origin at (x, y) turned by `degrees`, the way the
// picture renderers do.
void PlaceTurned(gdi::Dc& dc, int x, int y, double degrees) {
  dc.SetGraphicsMode(gdi::GM_ADVANCED);
  ASSERT_TRUE(dc.SetWorldTransform(gdi::XFORM{}));
  ASSERT_TRUE(dc.SetViewportOrgEx(x, y, nullptr));
  ASSERT_TRUE(dc.SetWorldTransform(Turn(degrees)));
}

// Device pixel on which the centre of overlay pixel (u, v) lands for a copy at (x, y) turned by
// `degrees`: (x + u·cos a + v·sin a, y − u·sin a + v·cos a) taken at the pixel's centre.
void Landing(int x, int y, double degrees, int u, int v, int* px, int* py) {
  const double a = degrees * 0.017453292519943295;
  const double cu = u + 0.5, cv = v + 0.5;
  *px = static_cast<int>(std::floor(x + cu * std::cos(a) + cv * std::sin(a)));
  *py = static_cast<int>(std::floor(y - cu * std::sin(a) + cv * std::cos(a)));
}

struct ConstantCase {
  int source_bits, destination_bits;
  std::uint8_t alpha;
};

constexpr ConstantCase kConstantCases[] = {
    {24, 24, 1}, {24, 24, 128}, {24, 24, 254}, {32, 32, 77}, {32, 32, 200}, {24, 32, 128}, {32, 24, 99}, {24, 24, 255},
};

TEST(BlendConstant, MixesEachChannelWithinOne) {
  for (const ConstantCase& c : kConstantCases) {
    SCOPED_TRACE(testing::Message() << c.source_bits << " onto " << c.destination_bits << " alpha " << int{c.alpha});
    // 37 pixels: rows that are no multiple of any vector width.
    Canvas source(37, 5, c.source_bits), destination(37, 5, c.destination_bits);
    FillPattern(source);
    FillPattern(destination, 101, 7);
    ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 37, 5, *source.dc, 0, 0, 37, 5, Constant(c.alpha)));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 37; ++x) {
        const std::uint32_t s = Pattern(x, y), d = Pattern(x + 101, y + 7), r = destination.Get(x, y);
        for (int shift : {0, 8, 16}) {
          const double expected = (Channel(s, shift) * c.alpha + Channel(d, shift) * (255.0 - c.alpha)) / 255.0;
          ASSERT_LE(std::abs(Channel(r, shift) - expected), 1.0) << x << "," << y << " shift " << shift;
        }
      }
    }
  }
}

TEST(BlendConstant, ZeroLeavesEveryByteAndFullCopies) {
  Canvas source(20, 10, 24), destination(30, 30, 32);
  FillPattern(source);
  FillPattern(destination, 3, 3);
  const std::vector<std::uint8_t> before = destination.Bytes();
  const std::uint64_t generation = destination.Dib().Generation();
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 2, 2, 20, 10, *source.dc, 0, 0, 20, 10, Constant(0)));
  PlaceTurned(*destination.dc, 15, 15, 30);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 20, 10, *source.dc, 0, 0, 20, 10, Constant(0)));
  EXPECT_EQ(destination.Bytes(), before);

  ASSERT_TRUE(destination.dc->SetWorldTransform(gdi::XFORM{}));
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, -15, -15, 20, 10, *source.dc, 0, 0, 20, 10, Constant(255)));
  EXPECT_GT(destination.Dib().Generation(), generation);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(destination.Get(x, y), Pattern(x, y)) << x << "," << y;
  }
  EXPECT_EQ(destination.Get(20, 5), Pattern(23, 8)) << "beside the copy";
}

TEST(BlendConstant, RefusesBadArguments) {
  Canvas source(8, 8, 24), destination(8, 8, 24);
  EXPECT_FALSE(gdi::AlphaBlend(*destination.dc, 0, 0, 8, 8, *source.dc, 0, 0, 4, 8, Constant(128))) << "stretch";
  EXPECT_FALSE(gdi::AlphaBlend(*destination.dc, 0, 0, -8, 8, *source.dc, 0, 0, -8, 8, Constant(128)));
  gdi::BLENDFUNCTION bad = Constant(128);
  bad.BlendOp = 1;
  EXPECT_FALSE(gdi::AlphaBlend(*destination.dc, 0, 0, 8, 8, *source.dc, 0, 0, 8, 8, bad));
  EXPECT_FALSE(gdi::AlphaBlend(*destination.dc, 0, 0, 8, 8, *source.dc, 0, 0, 8, 8, Constant(128, gdi::AC_SRC_ALPHA)))
      << "per-pixel alpha needs a 32-bit source";
  auto screen = gdi::Dc::GetDC();
  EXPECT_FALSE(gdi::AlphaBlend(*screen, 0, 0, 8, 8, *source.dc, 0, 0, 8, 8, Constant(128)));
  EXPECT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 0, 0, *source.dc, 0, 0, 0, 0, Constant(128)));
}

// A copy cut by the destination's edges must leave exactly the pixels that the same copy leaves
// on a larger picture, wherever it lies: left of, above, across or past the edges, turned or not.
TEST(BlendClip, CutCopiesMatchTheUncutOnes) {
  constexpr int kMargin = 100;
  const int places[][2] = {{-30, -20}, {-5, 10}, {30, 30}, {50, 45}, {59, 49}, {70, 60}, {-60, -60}, {10, -15}};
  Canvas source(40, 30, 24);
  FillPattern(source, 9, 4);
  for (double degrees : {0.0, 30.0, 90.0, 180.0, -45.0}) {
    for (const auto& place : places) {
      SCOPED_TRACE(testing::Message() << degrees << " deg at " << place[0] << "," << place[1]);
      Canvas small(60, 50, 24), large(60 + 2 * kMargin, 50 + 2 * kMargin, 24);
      FillPattern(small);
      FillPattern(large, -kMargin, -kMargin);
      PlaceTurned(*small.dc, place[0], place[1], degrees);
      PlaceTurned(*large.dc, place[0] + kMargin, place[1] + kMargin, degrees);
      ASSERT_TRUE(gdi::AlphaBlend(*small.dc, 0, 0, 40, 30, *source.dc, 0, 0, 40, 30, Constant(170)));
      ASSERT_TRUE(gdi::AlphaBlend(*large.dc, 0, 0, 40, 30, *source.dc, 0, 0, 40, 30, Constant(170)));
      int changed = 0;
      for (int y = 0; y < large.Dib().Height(); ++y) {
        for (int x = 0; x < large.Dib().Width(); ++x) changed += large.Get(x, y) != Pattern(x - kMargin, y - kMargin);
      }
      EXPECT_GT(changed, 1000) << "the whole copy lies on the larger picture";
      for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) ASSERT_EQ(small.Get(x, y), large.Get(x + kMargin, y + kMargin)) << x << "," << y;
      }
    }
  }
}

// A bitmap blended onto itself reads its pixels as they were before the blend, and this
// row-by-row path agrees with the stored-copy path taken for a separate source.
TEST(BlendClip, BitmapOntoItselfReadsTheOriginal) {
  for (double degrees : {30.0, 90.0}) {
    SCOPED_TRACE(testing::Message() << degrees << " deg");
    Canvas self(60, 50, 24), copy(60, 50, 24), target(60, 50, 24);
    FillPattern(self);
    FillPattern(copy);
    FillPattern(target);
    PlaceTurned(*self.dc, 20, 35, degrees);
    PlaceTurned(*target.dc, 20, 35, degrees);
    ASSERT_TRUE(gdi::AlphaBlend(*self.dc, 0, 0, 40, 30, *self.dc, 0, 0, 40, 30, Constant(170)));
    ASSERT_TRUE(gdi::AlphaBlend(*target.dc, 0, 0, 40, 30, *copy.dc, 0, 0, 40, 30, Constant(170)));
    EXPECT_NE(self.Bytes(), copy.Bytes());
    EXPECT_EQ(self.Bytes(), target.Bytes());
  }
}

// A copy too large to keep is resampled only where it meets the destination; near its corner
// it shows the same pixels as a small copy of that corner, which is kept and reused.
TEST(BlendClip, LargeCopyMatchesASmallOneNearItsCorner) {
  Canvas huge(3000, 3000, 24);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) huge.Set(x, y, Pattern(x, y));
  }
  Canvas whole(64, 64, 24), corner(64, 64, 24);
  FillPattern(whole, 5, 5);
  FillPattern(corner, 5, 5);
  PlaceTurned(*whole.dc, 10, 40, 45);
  PlaceTurned(*corner.dc, 10, 40, 45);
  ASSERT_TRUE(gdi::AlphaBlend(*whole.dc, 0, 0, 3000, 3000, *huge.dc, 0, 0, 3000, 3000, Constant(200)));
  ASSERT_TRUE(gdi::AlphaBlend(*corner.dc, 0, 0, 300, 300, *huge.dc, 0, 0, 300, 300, Constant(200)));
  int changed = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      changed += whole.Get(x, y) != Pattern(x + 5, y + 5);
      for (int shift : {0, 8, 16}) {
        ASSERT_NEAR(Channel(whole.Get(x, y), shift), Channel(corner.Get(x, y), shift), 1) << x << "," << y;
      }
    }
  }
  EXPECT_GT(changed, 1500);
}

TEST(BlendClip, SourceRectangleIsCutToTheSource) {
  Canvas source(20, 20, 24), destination(100, 100, 24);
  FillPattern(source);
  destination.Fill(0x000000);
  // Logical (50, 50) shows source point (−10, −10); only the source's own pixels are blended.
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 50, 50, 30, 30, *source.dc, -10, -10, 30, 30, Constant(255)));
  for (int y = 40; y < 90; ++y) {
    for (int x = 40; x < 90; ++x) {
      const bool inside = x >= 60 && x < 80 && y >= 60 && y < 80;
      ASSERT_EQ(destination.Get(x, y), inside ? Pattern(x - 60, y - 60) : 0u) << x << "," << y;
    }
  }
}

// Quarter and half turns move every pixel whole: each overlay pixel lands, unmixed, where the
// mapping puts its centre, and nothing else changes.
TEST(BlendTurned, QuarterTurnsPutEachPixelWhereTheMappingSays) {
  constexpr int kW = 7, kH = 4, kX = 12, kY = 13;
  Canvas source(kW, kH, 24);
  FillPattern(source);
  for (double degrees : {0.0, 90.0, 180.0, 270.0, -90.0}) {
    SCOPED_TRACE(testing::Message() << degrees << " deg");
    Canvas destination(30, 30, 24);
    destination.Fill(0x010203);
    PlaceTurned(*destination.dc, kX, kY, degrees);
    ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, kW, kH, *source.dc, 0, 0, kW, kH, Constant(255)));
    for (int v = 0; v < kH; ++v) {
      for (int u = 0; u < kW; ++u) {
        int x = 0, y = 0;
        Landing(kX, kY, degrees, u, v, &x, &y);
        ASSERT_EQ(destination.Get(x, y), Pattern(u, v)) << u << "," << v;
      }
    }
    int changed = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) changed += destination.Get(x, y) != 0x010203u;
    }
    EXPECT_EQ(changed, kW * kH);
  }
}

// At 30° with a viewport origin, solid blocks of the overlay show their colour where the
// mapping puts their centres; the rest of the image is untouched.
TEST(BlendTurned, ThirtyDegreesPlacesKnownPixels) {
  constexpr int kX = 37, kY = 61;
  Canvas source(60, 30, 32), destination(120, 120, 24);
  source.Fill(0x808080);
  struct Block {
    int u, v;
    std::uint32_t color;
  };
  const Block blocks[] = {{3, 3, 0xFF0000}, {56, 3, 0x00FF00}, {3, 26, 0x0000FF}, {56, 26, 0xFFFF00}, {30, 15, 0xFF00FF}};
  for (const Block& b : blocks) {
    for (int y = b.v - 3; y <= b.v + 3; ++y) {
      for (int x = b.u - 3; x <= b.u + 3; ++x) source.Set(x, y, b.color);
    }
  }
  destination.Fill(0x000000);
  PlaceTurned(*destination.dc, kX, kY, 30);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 60, 30, *source.dc, 0, 0, 60, 30, Constant(255)));
  for (const Block& b : blocks) {
    SCOPED_TRACE(testing::Message() << "block at " << b.u << "," << b.v);
    int x = 0, y = 0;
    Landing(kX, kY, 30, b.u, b.v, &x, &y);
    const std::uint32_t got = destination.Get(x, y);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(Channel(got, shift), Channel(b.color, shift), 2) << std::hex << got;
  }
  // The copy turns counterclockwise about (x, y): its top edge rises to the right, so the image
  // above the top-left corner and below it stay black.
  EXPECT_EQ(destination.Get(kX - 3, kY - 3), 0u);
  EXPECT_EQ(destination.Get(kX + 20, kY - 30), 0u);
  EXPECT_EQ(destination.Get(kX + 2, kY + 40), 0u);
}

// The turned edge is smoothed, and the blended amount equals the overlay's area.
TEST(BlendTurned, EdgesAreSmoothAndAreaIsKept) {
  Canvas source(40, 20, 24), destination(80, 80, 24);
  source.Fill(0xFFFFFF);
  destination.Fill(0x000000);
  PlaceTurned(*destination.dc, 20, 40, 30);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 40, 20, *source.dc, 0, 0, 40, 20, Constant(255)));
  int partial = 0;
  double ink = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      const int value = Channel(destination.Get(x, y), 8);
      partial += value > 0 && value < 255;
      ink += value / 255.0;
    }
  }
  EXPECT_GT(partial, 60) << "edge pixels take part coverage";
  EXPECT_NEAR(ink, 40 * 20, 40 * 20 * 0.02);
  int x = 0, y = 0;
  Landing(20, 40, 30, 20, 10, &x, &y);
  EXPECT_EQ(destination.Get(x, y), 0xFFFFFFu);
}

TEST(BlendFormats, IndexedDestinationTakesItsNearestEntry) {
  const gdi::RGBQUAD palette[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {128, 128, 128, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}};
  Canvas destination(MakeSection(30, 30, 8, gdi::BI_RGB, nullptr, palette, 5));
  Canvas white(10, 10, 24), red(10, 10, 24);
  white.Fill(0xFFFFFF);
  red.Fill(0xFF0000);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 10, 10, *white.dc, 0, 0, 10, 10, Constant(128)));
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 10, 0, 10, 10, *red.dc, 0, 0, 10, 10, Constant(255)));
  EXPECT_EQ(destination.Dib().TopRow(5)[5], 2) << "grey from half white over black";
  EXPECT_EQ(destination.Dib().TopRow(5)[15], 3) << "red";
  EXPECT_EQ(destination.Dib().TopRow(5)[25], 0) << "untouched";
  // Entry 7 is black like entry 0: a pixel whose colour does not change keeps its own entry.
  destination.Dib().TopRow(12)[3] = 7;
  Canvas black(5, 5, 24);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 10, 5, 5, *black.dc, 0, 0, 5, 5, Constant(128)));
  EXPECT_EQ(destination.Dib().TopRow(12)[3], 7);
  PlaceTurned(*destination.dc, 5, 25, 90);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 10, 10, *white.dc, 0, 0, 10, 10, Constant(255)));
  EXPECT_EQ(destination.Dib().TopRow(20)[10], 1) << "white, turned";
}

TEST(BlendFormats, SourceAlphaKeepsTransparentPixelsOut) {
  Canvas source(16, 8, 32), destination(40, 40, 24);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) source.Set(x, y, x < 8 ? 0xFF0000 : 0x00FF00, x < 8 ? 0 : (x == 15 ? 128 : 255));
  }
  FillPattern(destination);
  const std::vector<std::uint8_t> before = destination.Bytes();
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 4, 4, 8, 8, *source.dc, 0, 0, 8, 8, Constant(255, gdi::AC_SRC_ALPHA)));
  PlaceTurned(*destination.dc, 20, 20, 30);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 8, 8, *source.dc, 0, 0, 8, 8, Constant(200, gdi::AC_SRC_ALPHA)));
  EXPECT_EQ(destination.Bytes(), before) << "fully transparent pixels change nothing";

  ASSERT_TRUE(destination.dc->SetWorldTransform(gdi::XFORM{}));
  ASSERT_TRUE(destination.dc->SetViewportOrgEx(0, 0, nullptr));
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 16, 8, *source.dc, 0, 0, 16, 8, Constant(255, gdi::AC_SRC_ALPHA)));
  EXPECT_EQ(destination.Get(3, 3), Pattern(3, 3));
  EXPECT_EQ(destination.Get(10, 3), 0x00FF00u);
  // Alpha 128 at constant 255: half the source's green over the old pixel.
  const std::uint32_t old = Pattern(15, 3), got = destination.Get(15, 3);
  EXPECT_NEAR(Channel(got, 8), (255 * 128 + Channel(old, 8) * 127) / 255.0, 1.0);
  EXPECT_NEAR(Channel(got, 16), Channel(old, 16) * 127 / 255.0, 1.0);
}

TEST(BlendFormats, ReadsAndWritesOtherDepths) {
  // An 8-bit source onto a 24-bit destination shows its table's colours.
  const gdi::RGBQUAD palette[] = {{10, 20, 30, 0}, {200, 150, 100, 0}};
  Canvas indexed(MakeSection(6, 2, 8, gdi::BI_RGB, nullptr, palette, 2));
  for (int x = 0; x < 6; ++x) indexed.Dib().TopRow(0)[x] = static_cast<std::uint8_t>(x % 2);
  Canvas truecolor(10, 10, 24);
  ASSERT_TRUE(gdi::AlphaBlend(*truecolor.dc, 2, 3, 6, 2, *indexed.dc, 0, 0, 6, 2, Constant(255)));
  EXPECT_EQ(truecolor.Get(2, 3), 0x1E140Au);
  EXPECT_EQ(truecolor.Get(3, 3), 0x6496C8u);
  EXPECT_EQ(truecolor.Get(2, 4), 0x1E140Au) << "second row holds index 0";

  // A 4-bit source onto a 32-bit destination, nibbles high first.
  const gdi::RGBQUAD nibbles[] = {{0, 0, 0, 0}, {1, 2, 3, 0}, {4, 5, 6, 0}};
  Canvas four(MakeSection(3, 1, 4, gdi::BI_RGB, nullptr, nibbles, 3));
  four.Dib().TopRow(0)[0] = 0x21;
  Canvas wide(4, 1, 32);
  ASSERT_TRUE(gdi::AlphaBlend(*wide.dc, 0, 0, 3, 1, *four.dc, 0, 0, 3, 1, Constant(255)));
  EXPECT_EQ(wide.Get(0, 0), 0x060504u);
  EXPECT_EQ(wide.Get(1, 0), 0x030201u);

  // A 5-5-5 source and a 32-bit source with red and blue swapped by its masks.
  Canvas rgb555(MakeSection(2, 1, 16));
  const std::uint16_t raw555[] = {0x7C00, 0x0210};  // full red; green 16/31, blue 16/31
  std::memcpy(rgb555.Dib().TopRow(0), raw555, 4);
  const std::uint32_t swapped[] = {0x0000FF, 0x00FF00, 0xFF0000};
  Canvas bgr(MakeSection(1, 1, 32, gdi::BI_BITFIELDS, swapped));
  const std::uint32_t raw_bgr = 0x00332211;  // red 0x11, green 0x22, blue 0x33
  std::memcpy(bgr.Dib().TopRow(0), &raw_bgr, 4);
  Canvas shown(3, 1, 24);
  ASSERT_TRUE(gdi::AlphaBlend(*shown.dc, 0, 0, 2, 1, *rgb555.dc, 0, 0, 2, 1, Constant(255)));
  ASSERT_TRUE(gdi::AlphaBlend(*shown.dc, 2, 0, 1, 1, *bgr.dc, 0, 0, 1, 1, Constant(255)));
  EXPECT_EQ(shown.Get(0, 0), 0xFF0000u);
  EXPECT_EQ(shown.Get(1, 0), 0x008484u) << "16 of 31 widens to 132";
  EXPECT_EQ(shown.Get(2, 0), 0x112233u);

  // 24-bit onto 5-6-5: each channel narrowed with rounding.
  const std::uint32_t masks[] = {0xF800, 0x07E0, 0x001F};
  Canvas packed(MakeSection(2, 1, 16, gdi::BI_BITFIELDS, masks));
  Canvas orange(2, 1, 24);
  orange.Fill(0xFF8000);
  ASSERT_TRUE(gdi::AlphaBlend(*packed.dc, 0, 0, 2, 1, *orange.dc, 0, 0, 2, 1, Constant(255)));
  std::uint16_t raw = 0;
  std::memcpy(&raw, packed.Dib().TopRow(0), 2);
  EXPECT_EQ(raw, 0xF800 | (32 << 5));
}

TEST(BlendFormats, TransparentDestinationIsNotDarkened) {
  Canvas source(4, 1, 24), destination(4, 1, 32);
  source.Fill(0xFFFFFF);
  destination.Set(0, 0, 0x000000, 0);    // clear
  destination.Set(1, 0, 0x000000, 255);  // opaque black
  destination.Set(2, 0, 0x0000FF, 128);  // half-covered blue
  destination.Dib().SetAlphaInUse(true);
  ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 3, 1, *source.dc, 0, 0, 3, 1, Constant(128)));
  EXPECT_EQ(destination.Get(0, 0), 0xFFFFFFu);
  EXPECT_EQ(destination.Alpha(0, 0), 128);
  EXPECT_NEAR(Channel(destination.Get(1, 0), 0), 128, 1);
  EXPECT_EQ(destination.Alpha(1, 0), 255);
  // Alpha 128 + 128·127/255 = 192; blue = (128 + 128·127/255) / 192 of full, red = 128/192.
  EXPECT_NEAR(destination.Alpha(2, 0), 192, 1);
  EXPECT_NEAR(Channel(destination.Get(2, 0), 0), 255, 1);
  EXPECT_NEAR(Channel(destination.Get(2, 0), 16), 170, 2);
}

// Two copies of a picture with transparency, one with a stamp painted on (the text renderers'
// way): blending them changes only the stamped pixels, and a stamp over a clear area keeps its
// colour and takes the blend weight as alpha.
TEST(BlendFormats, EqualCopiesWithAlphaStayAsTheyAre) {
  Canvas base(8, 2, 32), text(8, 2, 32);
  for (Canvas* copy : {&base, &text}) {
    for (int x = 0; x < 8; ++x) {
      copy->Set(x, 0, Pattern(x, 0), static_cast<std::uint8_t>(x * 3));  // nearly clear, odd colours
      copy->Set(x, 1, Pattern(x, 1), static_cast<std::uint8_t>(255 - x));
    }
    copy->Dib().SetAlphaInUse(true);
  }
  text.Set(2, 0, 0xFF0000, 255);
  text.Set(5, 1, 0x00FF00, 255);
  const std::vector<std::uint8_t> before = base.Bytes();
  ASSERT_TRUE(gdi::AlphaBlend(*base.dc, 0, 0, 8, 2, *text.dc, 0, 0, 8, 2, Constant(128)));
  const std::vector<std::uint8_t> after = base.Bytes();
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      if ((x == 2 && y == 0) || (x == 5 && y == 1)) continue;
      const std::size_t at = static_cast<std::size_t>(base.Dib().TopRow(y) - base.Dib().Bits()) + 4 * x;
      EXPECT_EQ(std::memcmp(&after[at], &before[at], 4), 0) << x << "," << y;
    }
  }
  // Each channel weighted by the alpha that carries it: s·sa·α + d·da·(255 − α), over the sum
  // of the weights; over alpha 6 the red stamp dominates.
  struct Stamp {
    int x, y;
    std::uint32_t color;
  };
  for (const Stamp& stamp : {Stamp{2, 0, 0xFF0000}, Stamp{5, 1, 0x00FF00}}) {
    SCOPED_TRACE(testing::Message() << stamp.x << "," << stamp.y);
    const double da = stamp.y == 0 ? stamp.x * 3 : 255 - stamp.x;
    const double ws = 255.0 * 128, wd = da * 127;
    for (int shift : {0, 8, 16}) {
      const double expected = (Channel(stamp.color, shift) * ws + Channel(Pattern(stamp.x, stamp.y), shift) * wd) / (ws + wd);
      EXPECT_NEAR(Channel(base.Get(stamp.x, stamp.y), shift), expected, 1.0) << shift;
    }
    EXPECT_NEAR(base.Alpha(stamp.x, stamp.y), (ws + wd) / 255, 1.0);
  }
  EXPECT_GT(Channel(base.Get(2, 0), 16), 245);
}

// A resampled copy is reused only while the source is unchanged.
TEST(BlendCache, ChangedSourceIsResampled) {
  gdi::RGBQUAD palette[] = {{0, 0, 255, 0}};
  Canvas source(MakeSection(20, 20, 8, gdi::BI_RGB, nullptr, palette, 1));
  int x = 0, y = 0;
  Landing(30, 30, 30, 10, 10, &x, &y);
  for (std::uint32_t expected : {0xFF0000u, 0x00FF00u}) {
    Canvas destination(60, 60, 24);
    PlaceTurned(*destination.dc, 30, 30, 30);
    ASSERT_TRUE(gdi::AlphaBlend(*destination.dc, 0, 0, 20, 20, *source.dc, 0, 0, 20, 20, Constant(255)));
    EXPECT_EQ(destination.Get(x, y), expected);
    palette[0] = gdi::RGBQUAD{0, 255, 0, 0};
    ASSERT_EQ(source.dc->SetDIBColorTable(0, 1, palette), 1u);
  }
}

// Threads blending their own bitmaps at once get what one thread alone gets.
TEST(BlendCache, ThreadsBlendIndependently) {
  Canvas reference(90, 90, 24);
  auto draw = [](Canvas& canvas, int seed) {
    Canvas overlay(25, 15, 24);
    FillPattern(overlay, seed, 0);
    for (int step = 0; step < 5; ++step) {
      PlaceTurned(*canvas.dc, 10 + 15 * step, 20 + 10 * step, 15.0 * step);
      ASSERT_TRUE(gdi::AlphaBlend(*canvas.dc, 0, 0, 25, 15, *overlay.dc, 0, 0, 25, 15, Constant(180)));
    }
  };
  draw(reference, 0);
  std::vector<std::unique_ptr<Canvas>> canvases;
  for (int i = 0; i < 6; ++i) canvases.push_back(std::make_unique<Canvas>(90, 90, 24));
  std::vector<std::thread> threads;
  for (auto& canvas : canvases) threads.emplace_back([&canvas, &draw] { draw(*canvas, 0); });
  for (auto& thread : threads) thread.join();
  for (auto& canvas : canvases) EXPECT_EQ(canvas->Bytes(), reference.Bytes());
}

}  // namespace
