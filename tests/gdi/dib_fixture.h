// Small helpers for drawing-layer tests: sections of a given format, selected into their own
// context, and direct pixel access written independently of the layer's own row code.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace gdi_test {

inline gdi::HBITMAP MakeSection(int width, int height, int bits, std::uint32_t compression = gdi::BI_RGB,
                                const std::uint32_t* masks = nullptr, const gdi::RGBQUAD* table = nullptr,
                                unsigned table_size = 0) {
  gdi::BITMAPINFO info;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bits);
  info.bmiHeader.biCompression = compression;
  info.bmiHeader.biClrUsed = table_size;
  if (masks) std::memcpy(static_cast<void*>(info.bmiColors), masks, 12);
  if (table) std::memcpy(info.bmiColors, table, table_size * sizeof(gdi::RGBQUAD));
  return gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
}

// A memory context holding a new section.
struct Canvas {
  std::unique_ptr<gdi::Dc> dc;
  gdi::HBITMAP bitmap;

  explicit Canvas(gdi::HBITMAP section) : dc(gdi::Dc::CreateCompatibleDC(nullptr)), bitmap(std::move(section)) {
    EXPECT_TRUE(bitmap);
    EXPECT_TRUE(dc->SelectObject(bitmap));
  }
  Canvas(int width, int height, int bits) : Canvas(MakeSection(width, height, bits)) {}

  gdi::DibSection& Dib() { return *bitmap; }
  // 0xRRGGBB of a 24- or 32-bit pixel (top-based rows).
  std::uint32_t Get(int x, int y) const {
    const int bytes = bitmap->BitCount() / 8;
    const std::uint8_t* p = bitmap->TopRow(y) + x * bytes;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
  std::uint8_t Alpha(int x, int y) const { return bitmap->TopRow(y)[x * 4 + 3]; }
  void Set(int x, int y, std::uint32_t rgb, std::uint8_t alpha = 255) {
    const int bytes = bitmap->BitCount() / 8;
    std::uint8_t* p = bitmap->TopRow(y) + x * bytes;
    p[0] = static_cast<std::uint8_t>(rgb), p[1] = static_cast<std::uint8_t>(rgb >> 8),
    p[2] = static_cast<std::uint8_t>(rgb >> 16);
    if (bytes == 4) p[3] = alpha;
  }
  void Fill(std::uint32_t rgb, std::uint8_t alpha = 255) {
    for (int y = 0; y < bitmap->Height(); ++y) {
      for (int x = 0; x < bitmap->Width(); ++x) Set(x, y, rgb, alpha);
    }
  }
  // Every pixel byte, for comparisons of whole pictures.
  std::vector<std::uint8_t> Bytes() const {
    const std::uint8_t* bits = bitmap->Bits();
    return std::vector<std::uint8_t>(bits, bits + static_cast<std::size_t>(bitmap->RowBytes()) * bitmap->Height());
  }
};

inline gdi::BLENDFUNCTION Constant(std::uint8_t alpha, std::uint8_t format = 0) {
  gdi::BLENDFUNCTION blend;
  blend.SourceConstantAlpha = alpha;
  blend.AlphaFormat = format;
  return blend;
}

// The turn of a picture by `degrees` counterclockwise as the image is seen, as the renderers
// build it: θ = −angle, eM11 cos θ, eM12 sin θ, eM21 −sin θ, eM22 cos θ.
inline gdi::XFORM Turn(double degrees) {
  const double theta = -degrees * 0.017453292519943295;
  gdi::XFORM t;
  t.eM11 = static_cast<float>(std::cos(theta));
  t.eM12 = static_cast<float>(std::sin(theta));
  t.eM21 = static_cast<float>(-std::sin(theta));
  t.eM22 = static_cast<float>(std::cos(theta));
  return t;
}

}  // namespace gdi_test
