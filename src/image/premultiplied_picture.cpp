#include "image/premultiplied_picture.h"

#include <algorithm>
#include <new>

namespace {

// c × a / 255, rounded.
std::uint32_t Premultiply(std::uint32_t c, std::uint32_t a) { return (c * a + 127) / 255; }

// A 32-bit top-down section of width × height, zeroed, with its alpha in use.
gdi::HBITMAP MakeSection(int width, int height) {
  gdi::BITMAPINFO info;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biBitCount = 32;
  gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
  if (section) section->SetAlphaInUse(true);
  return section;
}

}  // namespace

bool PremultipliedCopyOf(gdi::Dc& source, int width, int height, PremultipliedPicture* out) {
  if (width <= 0 || height <= 0) return false;
  gdi::HBITMAP section = MakeSection(width, height);
  std::unique_ptr<gdi::Dc> dc = gdi::Dc::CreateCompatibleDC(nullptr);
  if (!section || !dc || !dc->SelectObject(section)) return false;
  // A blend at full weight onto a transparent section is a copy in 32-bit straight colour that
  // reads every depth the drawing layer reads, the source's own alpha included.
  gdi::BLENDFUNCTION copy;
  copy.SourceConstantAlpha = 255;
  if (!gdi::AlphaBlend(*dc, 0, 0, width, height, source, 0, 0, width, height, copy)) return false;
  PremultipliedPicture picture;
  picture.Width = width;
  picture.Height = height;
  try {
    picture.Pixels.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = section->TopRow(y);
    std::uint32_t* pixel = picture.Pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x, row += 4) {
      const std::uint32_t a = row[3];
      pixel[x] = a << 24 | Premultiply(row[2], a) << 16 | Premultiply(row[1], a) << 8 | Premultiply(row[0], a);
    }
  }
  *out = std::move(picture);
  return true;
}

gdi::HBITMAP SectionOf(const PremultipliedPicture& picture) {
  gdi::HBITMAP section = MakeSection(picture.Width, picture.Height);
  if (!section) return nullptr;
  for (int y = 0; y < picture.Height; ++y) {
    std::uint8_t* row = section->TopRow(y);
    const std::uint32_t* pixel = picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width;
    for (int x = 0; x < picture.Width; ++x, row += 4) {
      const std::uint32_t p = pixel[x], a = p >> 24;
      if (a == 0) continue;  // the section starts transparent black
      const auto straight = [a](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      row[0] = straight(p & 0xFF);
      row[1] = straight((p >> 8) & 0xFF);
      row[2] = straight((p >> 16) & 0xFF);
      row[3] = static_cast<std::uint8_t>(a);
    }
  }
  return section;
}
