#include "platform/framework/font_sample.h"

#include "platform/framework/text.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace framework {
namespace {

constexpr int kMargin = 8;       // pixels round the text
constexpr int kCheckerSide = 8;  // pixels of one square of the background
constexpr QRgb kCheckerDark = qRgb(0x4A, 0x4A, 0x4A);
constexpr QRgb kCheckerLight = qRgb(0x8C, 0x8C, 0x8C);

}  // namespace

FontSample DrawFontSample(const gdi::LOGFONT& font, gdi::COLORREF color, const std::string& text) {
  FontSample sample;
  gdi::LOGFONT upright = font;
  upright.lfEscapement = 0;
  upright.lfOrientation = 0;
  const gdi::HFONT handle = gdi::CreateFontIndirect(upright);
  sample.family = handle->MatchedFamily();

  std::unique_ptr<gdi::Dc> dc = gdi::Dc::CreateCompatibleDC(nullptr);
  if (!dc) return sample;
  // The text is narrow text in the locale's character set, as the stamp's text is.
  const std::string narrow = ToNarrow(QString::fromUtf8(text.c_str()));
  const gdi::HFONT previous_font = dc->SelectObject(handle);
  gdi::SIZE extent{};
  dc->GetTextExtentPoint32(narrow.data(), static_cast<int>(narrow.size()), &extent);
  gdi::RECT ink{};
  dc->GetTextInkBox(kMargin, kMargin, narrow.data(), static_cast<int>(narrow.size()), &ink);
  // The cell, widened to the ink where it overhangs (an italic's last glyph, a deep descender).
  const int right = std::max<int>(kMargin + extent.cx, ink.right);
  const int bottom = std::max<int>(kMargin + extent.cy, ink.bottom);
  const int width = std::clamp(right + kMargin, 1, kMaxSampleSide);
  const int height = std::clamp(bottom + kMargin, 1, kMaxSampleSide);

  gdi::BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, row for row as QImage holds it
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const gdi::HBITMAP bitmap = gdi::CreateDIBSection(dc.get(), &info, 0, &bits);
  if (!bitmap) return sample;
  QImage picture(static_cast<uchar*>(bits), width, height, bitmap->RowBytes(), QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x)
      row[x] = ((x / kCheckerSide + y / kCheckerSide) % 2) ? kCheckerLight : kCheckerDark;
  }
  bitmap->Touch();
  const gdi::HBITMAP previous_bitmap = dc->SelectObject(bitmap);
  dc->SetBkMode(gdi::TRANSPARENT);
  dc->SetTextColor(color);
  dc->TextOut(kMargin, kMargin, narrow.data(), static_cast<int>(narrow.size()));
  // The picture is copied out of the section before the section goes.
  sample.picture = picture.copy();
  dc->SelectObject(previous_bitmap);
  dc->SelectObject(previous_font);
  return sample;
}

}  // namespace framework
