// Overlay pictures as premultiplied pixels: the copy out of a section of any depth and back, and
// resampling that averages when shrinking, stays smooth when growing and keeps colour off
// transparent pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "image/premultiplied_picture.h"
#include "platform/gdi/dc.h"

namespace {

std::uint32_t Alpha(std::uint32_t p) { return p >> 24; }
std::uint32_t Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t p) { return (p >> 8) & 0xFF; }

PremultipliedPicture Picture(int width, int height, std::vector<std::uint32_t> pixels) {
  return PremultipliedPicture{width, height, std::move(pixels)};
}

TEST(PremultipliedPicture, CopiesSectionsOfEveryDepthAndBack) {
  struct Case {
    int bits;
    bool alpha;
  };
  static constexpr Case kCases[] = {{8, false}, {24, false}, {32, false}, {32, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.bits << (c.alpha ? " with alpha" : ""));
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(c.bits);
    info.bmiColors[1] = gdi::RGBQUAD{0x30, 0x20, 0x10, 0};
    gdi::HBITMAP bitmap = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
    ASSERT_TRUE(bitmap);
    std::uint8_t* row = bitmap->TopRow(0);
    if (c.bits == 8) {
      row[0] = 1, row[1] = 1;
    } else {
      const int step = c.bits / 8;
      for (int x = 0; x < 2; ++x) row[x * step] = 0x30, row[x * step + 1] = 0x20, row[x * step + 2] = 0x10;
      if (c.alpha) row[3] = 255, row[7] = 0x80;
    }
    bitmap->SetAlphaInUse(c.alpha);
    auto dc = gdi::Dc::CreateCompatibleDC(nullptr);
    ASSERT_TRUE(dc->SelectObject(bitmap));
    PremultipliedPicture copy;
    ASSERT_TRUE(PremultipliedCopyOf(*dc, 2, 1, &copy));
    EXPECT_EQ(copy.Pixels[0], 0xFF102030u);
    EXPECT_EQ(copy.Pixels[1], c.alpha ? 0x80081018u : 0xFF102030u);

    gdi::HBITMAP section = SectionOf(copy);
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->AlphaInUse());
    const std::uint8_t* back = section->TopRow(0);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 8),
              (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0xFF, 0x30, 0x20, 0x10, static_cast<std::uint8_t>(c.alpha ? 0x80 : 0xFF)}));
  }
}

TEST(PremultipliedPicture, ShrinkingAveragesWhatEachPixelCovers) {
  // A 6 × 6 checkerboard of black and white: halved, each pixel covers two of each (grey 128);
  // to a third, each covers a 3 × 3 block of five of one and four of the other.
  std::vector<std::uint32_t> board(36);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) board[y * 6 + x] = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  for (int size : {3, 2}) {
    SCOPED_TRACE(size);
    PremultipliedPicture out;
    ASSERT_TRUE(ResamplePicture(Picture(6, 6, board), size, size, &out));
    ASSERT_EQ(out.Pixels.size(), static_cast<std::size_t>(size * size));
    const int block = 6 / size;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        int white = 0;
        for (int v = 0; v < block; ++v)
          for (int u = 0; u < block; ++u) white += board[(y * block + v) * 6 + x * block + u] == 0xFFFFFFFFu;
        const std::uint32_t p = out.Pixels[y * size + x];
        EXPECT_EQ(Alpha(p), 255u);
        EXPECT_NEAR(static_cast<double>(Red(p)), 255.0 * white / (block * block), 2) << x << "," << y;
      }
    }
  }
}

TEST(PremultipliedPicture, GrowingIsSmoothAndLendsNoColourToTransparentPixels) {
  // Opaque red beside transparent black, grown eight times.
  PremultipliedPicture out;
  ASSERT_TRUE(ResamplePicture(Picture(2, 1, {0xFFFF0000u, 0x00000000u}), 16, 8, &out));
  std::uint32_t previous = 256;
  for (int x = 0; x < 16; ++x) {
    const std::uint32_t p = out.Pixels[3 * 16 + x];
    // Premultiplied: red never exceeds alpha, and no other colour creeps in.
    EXPECT_LE(Red(p), Alpha(p) + 1) << x;
    EXPECT_EQ(Green(p), 0u) << x;
    if (x >= 4 && x < 12) {
      EXPECT_LT(Alpha(p), previous) << x;  // the step between the two is a ramp
    }
    previous = Alpha(p);
  }
  EXPECT_EQ(Alpha(out.Pixels[3 * 16 + 0]), 255u);
  EXPECT_EQ(Alpha(out.Pixels[3 * 16 + 15]), 0u);
  EXPECT_GT(Alpha(out.Pixels[3 * 16 + 8]), 0u);
  EXPECT_LT(Alpha(out.Pixels[3 * 16 + 8]), 255u);

  EXPECT_FALSE(ResamplePicture(Picture(2, 1, {0, 0}), 0, 4, &out));
}

}  // namespace
