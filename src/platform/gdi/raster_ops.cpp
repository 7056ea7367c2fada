// Painting a solid colour through a coverage mask, and the nearest colour-table entry.
#include "platform/gdi/raster_ops.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/ink_layer.h"
#include "platform/gdi/pixel_rows.h"

namespace gdi {

void PaintCoverage(DibSection& bitmap, const std::uint8_t* mask, int mask_width, int mask_height,
                   int mask_stride, int left, int top, COLORREF color) {
  if (bitmap.Deleted() || !mask || mask_width <= 0 || mask_height <= 0) return;
  const int x0 = std::max(left, 0), x1 = std::min<long long>(static_cast<long long>(left) + mask_width, bitmap.Width());
  const int y0 = std::max(top, 0), y1 = std::min<long long>(static_cast<long long>(top) + mask_height, bitmap.Height());
  if (x0 >= x1 || y0 >= y1) return;

  const std::uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // The overlay pixel for each coverage value: the colour weighted by it.
  std::uint32_t by_coverage[256];
  for (std::uint32_t c = 0; c < 256; ++c) {
    by_coverage[c] = (c << 24) | (pixel::Div255(r * c) << 16) | (pixel::Div255(g * c) << 8) | pixel::Div255(b * c);
  }
  InkLayerState* ink = bitmap.Ink();
  if (bitmap.BitCount() == 24) {
    // The common case straight from the mask, without a row of overlay pixels: the same mix
    // as CompositeRow's, pixel by pixel over each row's inked span.
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* coverage = mask + static_cast<std::ptrdiff_t>(y - top) * mask_stride + (x0 - left);
      int first = 0, last = x1 - x0 - 1;
      while (first <= last && coverage[first] == 0) ++first;
      if (first > last) continue;
      while (coverage[last] == 0) --last;
      if (ink) ink::PrepareRow(bitmap, *ink, y, x0 + first, x0 + last + 1);
      std::uint8_t* p = bitmap.TopRow(y) + 3 * static_cast<std::ptrdiff_t>(x0 + first);
      for (int i = first; i <= last; ++i, p += 3) {
        if (coverage[i] != 0) pixel::MixPixel24(p, by_coverage[coverage[i]]);
      }
    }
    bitmap.Touch();
    return;
  }
  pixel::NearestIndexCache cache(bitmap);
  std::vector<pixel::Premul> row(static_cast<std::size_t>(x1 - x0));
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* coverage = mask + static_cast<std::ptrdiff_t>(y - top) * mask_stride + (x0 - left);
    int first = -1, last = -1;
    for (int i = 0; i < x1 - x0; ++i) {
      row[i] = by_coverage[coverage[i]];
      if (coverage[i] != 0) {
        if (first < 0) first = i;
        last = i;
      }
    }
    if (first < 0) continue;
    if (ink) ink::PrepareRow(bitmap, *ink, y, x0 + first, x0 + last + 1);
    pixel::CompositeRow(bitmap, x0 + first, y, last - first + 1, row.data() + first, &cache);
  }
  bitmap.Touch();
}

int NearestColorIndex(const RGBQUAD* table, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int best = 0;
  int best_distance = 0x7FFFFFFF;
  for (int i = 0; i < count; ++i) {
    const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace gdi
