// Painting a solid colour through a coverage mask, and the nearest colour-table entry.
#include "platform/gdi/raster_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/ink_layer.h"
#include "platform/gdi/pixel_rows.h"

namespace gdi {
namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

// d = P + Div255(d·(255 − c)) byte by byte, with P the colour byte already weighted by c: what
// MixPixel24 computes in each channel, sixteen bytes at a time (each 16-bit lane stays below
// 2^16, and (v + (v >> 8)) >> 8 of v = x + 128 is Div255(x)).
void MixCoverageBytes(std::uint8_t* d, const std::uint8_t* weighted, const std::uint8_t* coverage, std::size_t count) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Bytes16 old, c, p;
    std::memcpy(&old, d + i, 16);
    std::memcpy(&c, coverage + i, 16);
    std::memcpy(&p, weighted + i, 16);
    Words16 v = __builtin_convertvector(old, Words16) * (255 - __builtin_convertvector(c, Words16)) + 128;
    v = (v + (v >> 8)) >> 8;
    const Bytes16 out = __builtin_convertvector(v, Bytes16) + p;
    std::memcpy(d + i, &out, 16);
  }
  for (; i < count; ++i) d[i] = static_cast<std::uint8_t>(weighted[i] + pixel::Div255(d[i] * (255u - coverage[i])));
}

}  // namespace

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
    // as CompositeRow's, over each row's inked span.
    std::vector<std::uint8_t> weighted(3 * static_cast<std::size_t>(x1 - x0) + 1);
    std::vector<std::uint8_t> spread_coverage(weighted.size());
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* coverage = mask + static_cast<std::ptrdiff_t>(y - top) * mask_stride + (x0 - left);
      int first = 0, last = x1 - x0 - 1;
      while (first <= last && coverage[first] == 0) ++first;
      if (first > last) continue;
      while (coverage[last] == 0) --last;
      if (ink) ink::PrepareRow(bitmap, *ink, y, x0 + first, x0 + last + 1);
      // Each pixel's coverage and weighted colour spread over its three bytes (four bytes are
      // written, the next pixel's overwriting the fourth), then mixed sixteen bytes at a time.
      for (int i = first; i <= last; ++i) {
        const std::size_t at = 3 * static_cast<std::size_t>(i - first);
        const std::uint32_t c = coverage[i];
        const std::uint32_t spread = c * 0x01010101u;
        std::memcpy(&weighted[at], &by_coverage[c], 4);
        std::memcpy(&spread_coverage[at], &spread, 4);
      }
      MixCoverageBytes(bitmap.TopRow(y) + 3 * static_cast<std::ptrdiff_t>(x0 + first), weighted.data(),
                       spread_coverage.data(), 3 * static_cast<std::size_t>(last - first + 1));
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

// Returns 0 for an empty table too, so a caller must know that entry 0 exists before using the
// result.
int NearestColorIndex(const RGBQUAD* table, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int best = 0;
  int best_distance = 0x7FFFFFFF;
  for (int i = 0; i < count; ++i) {
    const int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
      // An exact match cannot be beaten, and a later equal one would lose the tie anyway.
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace gdi
