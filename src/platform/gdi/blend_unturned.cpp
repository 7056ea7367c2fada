// Untransformed blends: byte-wise constant-alpha mixing for matching 24- and 32-bit layouts, and
// a general row path through premultiplied overlay pixels for every other pair of formats.
#include "platform/gdi/blend_unturned.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/pixel_rows.h"

namespace gdi::blend {
namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

bool PlainRgb32(const DibSection& bitmap) {
  const std::uint32_t* m = bitmap.Masks();
  return bitmap.BitCount() == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF;
}

// d = s·alpha + d·(255 − alpha) for straight 0xAARRGGBB pixels, mixed premultiplied: the alpha
// byte mixes like a channel, each colour in proportion to the alpha that carries it.
void MixWithAlphas(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint8_t alpha) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t s = src[i], d = dst[i];
    if (s == d) continue;
    const std::uint32_t source_weight = (s >> 24) * alpha, destination_weight = (d >> 24) * (255u - alpha);
    const std::uint32_t total = source_weight + destination_weight;
    if (total == 0) continue;  // both transparent: nothing to show
    std::uint32_t out = pixel::Div255(total) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t mixed = ((s >> shift) & 0xFF) * source_weight + ((d >> shift) & 0xFF) * destination_weight;
      out |= ((mixed + total / 2) / total) << shift;
    }
    dst[i] = out;
  }
}

}  // namespace

void MixBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, std::uint8_t alpha) {
  const std::uint16_t a = alpha, inverse = static_cast<std::uint16_t>(255 - alpha);
  std::size_t i = 0;
  // Sixteen bytes at a time in 16-bit lanes: s·a + d·(255 − a) + 128 stays below 2^16, and
  // (v + (v >> 8)) >> 8 divides by 255 with rounding.
  for (; i + 16 <= count; i += 16) {
    Bytes16 s, d;
    std::memcpy(&s, src + i, 16);
    std::memcpy(&d, dst + i, 16);
    Words16 v = __builtin_convertvector(s, Words16) * a + __builtin_convertvector(d, Words16) * inverse + 128;
    v = (v + (v >> 8)) >> 8;
    const Bytes16 out = __builtin_convertvector(v, Bytes16);
    std::memcpy(dst + i, &out, 16);
  }
  for (; i < count; ++i) {
    std::uint32_t v = src[i] * a + dst[i] * inverse + 128;
    dst[i] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
  }
}

void BlendUnturned(DibSection& destination, const DibSection& source, const RECT& area, long long offset_x,
                   long long offset_y, std::uint8_t alpha, bool source_alpha) {
  const long long left = std::max<long long>(area.left + offset_x, 0);
  const long long right = std::min<long long>(area.right + offset_x, destination.Width());
  const long long top = std::max<long long>(area.top + offset_y, 0);
  const long long bottom = std::min<long long>(area.bottom + offset_y, destination.Height());
  if (left >= right || top >= bottom) return;
  const int count = static_cast<int>(right - left);
  const int source_x = static_cast<int>(left - offset_x);

  const int depth = source.BitCount();
  const bool same_layout = !source_alpha && depth == destination.BitCount() &&
                           ((depth == 24) || (PlainRgb32(source) && PlainRgb32(destination) && !destination.AlphaInUse()));
  if (same_layout) {
    const std::size_t bytes = static_cast<std::size_t>(count) * (depth / 8);
    for (long long y = top; y < bottom; ++y) {
      std::uint8_t* d = destination.TopRow(static_cast<int>(y)) + static_cast<std::size_t>(left) * (depth / 8);
      const std::uint8_t* s = source.TopRow(static_cast<int>(y - offset_y)) + static_cast<std::size_t>(source_x) * (depth / 8);
      if (alpha == 255) {
        std::memcpy(d, s, bytes);
      } else {
        MixBytes(d, s, bytes, alpha);
      }
    }
    return;
  }

  // Both sides carry alpha: mix all four channels, colours weighted by their alpha, so equal
  // pixels stay exactly as they are and transparent areas of the source keep the destination's.
  if (!source_alpha && PlainRgb32(source) && source.AlphaInUse() && PlainRgb32(destination) &&
      destination.AlphaInUse()) {
    for (long long y = top; y < bottom; ++y) {
      auto* d = reinterpret_cast<std::uint32_t*>(destination.TopRow(static_cast<int>(y))) + left;
      const auto* s = reinterpret_cast<const std::uint32_t*>(source.TopRow(static_cast<int>(y - offset_y))) + source_x;
      MixWithAlphas(d, s, count, alpha);
    }
    return;
  }

  // Any other pair: read the source as straight BGRA, weight it, and mix it in.
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(count));
  std::vector<pixel::Premul> overlay(static_cast<std::size_t>(count));
  pixel::NearestIndexCache cache(destination);
  for (long long y = top; y < bottom; ++y) {
    pixel::ReadRow(source, source_x, static_cast<int>(y - offset_y), count, source_alpha, colors.data());
    for (int i = 0; i < count; ++i) {
      const std::uint32_t c = colors[i];
      const std::uint32_t weight = pixel::Div255(alpha * (c >> 24));
      overlay[i] = (weight << 24) | (pixel::Div255(((c >> 16) & 0xFF) * weight) << 16) |
                   (pixel::Div255(((c >> 8) & 0xFF) * weight) << 8) | pixel::Div255((c & 0xFF) * weight);
    }
    pixel::CompositeRow(destination, static_cast<int>(left), static_cast<int>(y), count, overlay.data(), &cache);
  }
}

}  // namespace gdi::blend
