// Helpers for the text tests: a context drawing on a section of a chosen depth, a font built
// from a few fields, and the ink a drawing left, read straight from the pixel bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"

namespace text_test {

inline gdi::HFONT MakeFont(const char* face, int height, int escapement = 0, int weight = 0,
                           bool italic = false, bool underline = false, bool strike_out = false) {
  gdi::LOGFONT description;
  description.lfHeight = height;
  description.lfEscapement = description.lfOrientation = escapement;
  description.lfWeight = weight;
  description.lfItalic = italic;
  description.lfUnderline = underline;
  description.lfStrikeOut = strike_out;
  description.lfCharSet = gdi::DEFAULT_CHARSET;
  std::strncpy(description.lfFaceName, face, gdi::LF_FACESIZE - 1);
  return gdi::CreateFontIndirect(description);
}

// A top-down section of `bits` per pixel, zeroed, with an optional colour table, selected into
// its own context, transparent background, white text.
struct Surface {
  std::unique_ptr<gdi::Dc> dc = gdi::Dc::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap;

  Surface(int width, int height, int bits = 24, const std::vector<gdi::RGBQUAD>& table = {},
          std::uint32_t compression = gdi::BI_RGB, const std::uint32_t* masks = nullptr) {
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bits);
    info.bmiHeader.biCompression = compression;
    info.bmiHeader.biClrUsed = static_cast<std::uint32_t>(table.size());
    if (!table.empty()) std::memcpy(info.bmiColors, table.data(), table.size() * sizeof(gdi::RGBQUAD));
    if (masks) std::memcpy(static_cast<void*>(info.bmiColors), masks, 12);
    bitmap = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
    EXPECT_TRUE(bitmap);
    EXPECT_TRUE(dc->SelectObject(bitmap));
    dc->SetBkMode(gdi::TRANSPARENT);
    dc->SetTextColor(gdi::RGB(255, 255, 255));
  }

  int Width() const { return bitmap->Width(); }
  int Height() const { return bitmap->Height(); }

  // The raw bits of pixel (x, y), whatever the depth.
  std::uint32_t Raw(int x, int y) const {
    const std::uint8_t* row = bitmap->TopRow(y);
    switch (bitmap->BitCount()) {
      case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
      case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      case 8: return row[x];
      case 16: return row[2 * x] | (row[2 * x + 1] << 8);
      case 24: return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
      default: return row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16);
    }
  }
  // Green channel of a 24/32-bit pixel: the coverage white text left on black.
  int Ink(int x, int y) const { return bitmap->TopRow(y)[x * (bitmap->BitCount() / 8) + 1]; }

  std::vector<std::uint8_t> Bytes() const {
    const std::uint8_t* bits = bitmap->Bits();
    return {bits, bits + static_cast<std::size_t>(bitmap->RowBytes()) * bitmap->Height()};
  }

  struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    long long total = 0;                                       // summed coverage
    bool Any() const { return right >= 0; }
  };
  // Where pixels brighter than `threshold` lie (24/32-bit sections).
  InkBox FindInk(int threshold = 0) const {
    InkBox box;
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        const int ink = Ink(x, y);
        box.total += ink;
        if (ink > threshold) {
          box.left = std::min(box.left, x), box.right = std::max(box.right, x);
          box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
      }
    }
    return box;
  }

  gdi::SIZE Extent(const std::string& text) {
    gdi::SIZE size;
    EXPECT_TRUE(dc->GetTextExtentPoint32(text.data(), static_cast<int>(text.size()), &size));
    return size;
  }
  bool Draw(int x, int y, const std::string& text) {
    return dc->TextOut(x, y, text.data(), static_cast<int>(text.size()));
  }
};

}  // namespace text_test
