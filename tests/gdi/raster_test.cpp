// Coverage painting on every depth, and the nearest colour-table entry.
#include <gtest/gtest.h>

#include <cstring>

#include "dib_fixture.h"
#include "platform/gdi/raster_ops.h"

namespace {

using gdi_test::Canvas;
using gdi_test::MakeSection;

TEST(RasterNearest, PicksTheClosestAndTheLowestOnTies) {
  // RGBQUAD stores blue first, then green and red, so {0, 0, 200, 0} is a red of 200, while the
  // function takes red, green, blue.
  const gdi::RGBQUAD table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 200, 0}, {0, 0, 200, 0}, {10, 10, 10, 0}};
  EXPECT_EQ(gdi::NearestColorIndex(table, 5, 190, 0, 0), 2) << "red-ish, two equal entries";
  EXPECT_EQ(gdi::NearestColorIndex(table, 5, 6, 6, 6), 4);
  // Grey 5 is five steps per channel from both black and grey 10, so only the rule for ties
  // decides. Grey 6 above is four steps from 10 and six from black.
  EXPECT_EQ(gdi::NearestColorIndex(table, 5, 5, 5, 5), 0) << "tie between black and 10: the lower index";
  EXPECT_EQ(gdi::NearestColorIndex(table, 5, 250, 240, 255), 1);
  // The count bounds the search: the red entries at 2 and 3 are out of reach, and black is nearer
  // to (190, 0, 0) than white.
  EXPECT_EQ(gdi::NearestColorIndex(table, 2, 190, 0, 0), 0) << "only the first two entries count";
}

// A 3x2 mask: full, half and no coverage.
constexpr std::uint8_t kMask[] = {255, 128, 0, 0, 255, 128};

TEST(RasterPaint, MixesTheColourByCoverageOnTruecolour) {
  for (int bits : {24, 32}) {
    SCOPED_TRACE(testing::Message() << bits << " bpp");
    Canvas canvas(5, 4, bits);
    canvas.Fill(0x204060);
    // Taken after the fill, so the increase checked below can come only from the painting.
    const std::uint64_t generation = canvas.Dib().Generation();
    gdi::PaintCoverage(canvas.Dib(), kMask, 3, 2, 3, 1, 1, gdi::RGB(255, 0, 0));
    EXPECT_GT(canvas.Dib().Generation(), generation);
    EXPECT_EQ(canvas.Get(1, 1), 0xFF0000u);
    const std::uint32_t half = canvas.Get(2, 1);
    // Red works out as (255·128 + 32·127) / 255 = 143 and blue as 96·127 / 255 = 47 in whole
    // numbers. The margin of 1 allows for how the mix rounds; the exact rounding is pinned by the
    // next test.
    EXPECT_NEAR(static_cast<int>(half >> 16), (255 * 128 + 0x20 * 127) / 255, 1);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x60 * 127 / 255, 1);
    EXPECT_EQ(canvas.Get(3, 1), 0x204060u);
    // The mask starts at (1, 1), so this pixel takes the middle value of its second row, which
    // shows that the rows advance properly.
    EXPECT_EQ(canvas.Get(2, 2), 0xFF0000u);
    EXPECT_EQ(canvas.Get(0, 0), 0x204060u);
  }
}

// Every coverage value on a few backgrounds, against the mix written out: each channel is
// round(colour·c / 255) + round(old·(255 − c) / 255), the fourth byte of a 32-bit pixel kept.
TEST(RasterPaint, EveryCoverageRoundsAsTheMixSays) {
  constexpr std::uint32_t kBackgrounds[] = {0x204060, 0xFFFEFD, 0x7F80C1, 0x000000};
  constexpr std::uint32_t kColour = 0xFA1180;  // as 0xRRGGBB
  std::uint8_t mask[256 * 4];
  // The cast wraps at 256, so each of the four rows runs through coverage 0 to 255 once.
  for (int i = 0; i < 256 * 4; ++i) mask[i] = static_cast<std::uint8_t>(i);
  // Rounds v / 255 to the nearest whole number without floating point: 127 gives 509 / 510 = 0 and
  // 128 gives 511 / 510 = 1. As 255 is odd, no value falls exactly halfway.
  auto nearest = [](std::uint32_t v) { return (2 * v + 255) / 510; };
  for (int bits : {24, 32}) {
    SCOPED_TRACE(testing::Message() << bits << " bpp");
    Canvas canvas(256 + 2, 4, bits);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 258; ++x) canvas.Set(x, y, kBackgrounds[y], 0x5A);
    }
    // The mask is laid from column 1, so coverage c lands in column c + 1, and columns 0 and 257
    // stay as guards against writing past either end.
    gdi::PaintCoverage(canvas.Dib(), mask, 256, 4, 256, 1, 0, gdi::RGB(0xFA, 0x11, 0x80));
    for (int y = 0; y < 4; ++y) {
      for (std::uint32_t c = 0; c < 256; ++c) {
        std::uint32_t want = 0;
        for (int shift : {0, 8, 16}) {
          const std::uint32_t colour = (kColour >> shift) & 0xFF, old = (kBackgrounds[y] >> shift) & 0xFF;
          // The two products are rounded separately, not as one sum. Red 250 over 32 at coverage
          // 128 gives 125 + 16 = 141. The terms cannot exceed c and 255 − c, so a channel stays
          // within 255 and never carries into its neighbour.
          want |= (nearest(colour * c) + nearest(old * (255 - c))) << shift;
        }
        ASSERT_EQ(canvas.Get(static_cast<int>(c) + 1, y), want) << "coverage " << c << ", row " << y;
        if (bits == 32) {
          ASSERT_EQ(canvas.Alpha(static_cast<int>(c) + 1, y), 0x5A);
        }
      }
      EXPECT_EQ(canvas.Get(0, y), kBackgrounds[y]);
      EXPECT_EQ(canvas.Get(257, y), kBackgrounds[y]);
    }
  }
}

TEST(RasterPaint, ClipsTheMaskAtEveryEdge) {
  Canvas canvas(4, 3, 24);
  std::uint8_t full[6 * 5];
  std::memset(full, 255, sizeof full);
  // A 6x5 mask laid from (−1, −1) covers the whole 4x3 picture and more on every side.
  gdi::PaintCoverage(canvas.Dib(), full, 6, 5, 6, -1, -1, gdi::RGB(1, 2, 3));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Get(x, y), 0x010203u);
  }
  // The three masks just miss the picture: one starts at column 4, right after the last; one ends
  // at column −1; one starts at row 3, below the last row.
  gdi::PaintCoverage(canvas.Dib(), full, 6, 5, 6, 4, 0, gdi::RGB(9, 9, 9));
  gdi::PaintCoverage(canvas.Dib(), full, 6, 5, 6, -6, 0, gdi::RGB(9, 9, 9));
  gdi::PaintCoverage(canvas.Dib(), full, 6, 5, 6, 0, 3, gdi::RGB(9, 9, 9));
  EXPECT_EQ(canvas.Get(3, 2), 0x010203u) << "masks wholly outside change nothing";
}

TEST(RasterPaint, IndexedAndPackedDepths) {
  const gdi::RGBQUAD palette[] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 0, 128, 0}};
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(testing::Message() << bits << " bpp");
    // A 1-bit pixel can name only two entries, so the darker red is left out there. Half coverage
    // over black gives red 128, which is 127 away from full red and 128 from black, so index 1
    // still wins.
    const int entries = bits == 1 ? 2 : 3;
    gdi::HBITMAP dib = MakeSection(9, 2, bits, gdi::BI_RGB, nullptr, palette, entries);
    gdi::PaintCoverage(*dib, kMask, 3, 2, 3, 6, 0, gdi::RGB(255, 0, 0));
    // Pixel 6 of the top row takes red (index 1); pixel 7 half red, nearest 128 red (index 2)
    // where the table has it; pixel 8 is untouched.
    const std::uint8_t* row = dib->TopRow(0);
    // Pixels are packed from the high bits down. Pixel 7 at 4 bits starts at bit 28, so it is in
    // byte 3 with shift 0, the low half; pixel 6 at 1 bit is in byte 0 with shift 1.
    auto index = [&](int x) { return (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1); };
    EXPECT_EQ(index(6), 1);
    EXPECT_EQ(index(7), bits == 1 ? 1 : 2);
    EXPECT_EQ(index(8), 0);
    // Pixel 5 lies just left of the mask and shares a byte with painted pixels at 1 bit, so this
    // also catches a write that disturbs its neighbours.
    EXPECT_EQ(index(5), 0);
  }

  Canvas rgb555(MakeSection(2, 1, 16));
  const std::uint8_t one[] = {255};
  gdi::PaintCoverage(rgb555.Dib(), one, 1, 1, 1, 1, 0, gdi::RGB(255, 255, 0));
  std::uint16_t raw[2];
  std::memcpy(raw, rgb555.Dib().TopRow(0), 4);
  EXPECT_EQ(raw[0], 0);
  // A 16-bit BI_RGB pixel has five bits per channel, red at the top: full red is 0x7C00, full
  // green 0x3E0, and blue stays 0.
  EXPECT_EQ(raw[1], 0x7C00 | 0x3E0);
}

TEST(RasterPaint, TransparentPixelsGainCoverageAsAlpha) {
  Canvas canvas(3, 1, 32);
  canvas.Fill(0x000000, 0);
  // With alpha in use, coverage goes into the fourth byte. Without this call that byte is left
  // alone, as the 0x5A check above shows.
  canvas.Dib().SetAlphaInUse(true);
  const std::uint8_t mask[] = {255, 128, 0};
  gdi::PaintCoverage(canvas.Dib(), mask, 3, 1, 3, 0, 0, gdi::RGB(0, 0, 255));
  EXPECT_EQ(canvas.Get(0, 0), 0x0000FFu);
  EXPECT_EQ(canvas.Alpha(0, 0), 255);
  EXPECT_EQ(canvas.Get(1, 0), 0x0000FFu) << "colour kept at full strength";
  EXPECT_EQ(canvas.Alpha(1, 0), 128);
  EXPECT_EQ(canvas.Alpha(2, 0), 0);
}

}  // namespace
