// Row access to DIB sections of every format, in two directions: reading pixels as 8-bit BGRA,
// and mixing a row of premultiplied overlay pixels onto a bitmap. Shared by blending and by the
// coverage painter. Internal to the drawing layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/objects.h"

namespace gdi::pixel {

// 0xWWRRGGBB: blue in bits 0-7, green 8-15, red 16-23, and in bits 24-31 the overlay's weight W
// (0 leaves the bitmap, 255 replaces it). The colour bytes are already multiplied by W/255, so
// none exceeds W. The byte order is that of a 32-bit DIB pixel.
using Premul = std::uint32_t;

// Reads `count` pixels of row `y` (counted from the top) from column `x` as 0xAARRGGBB, straight
// colour. The alpha byte is the pixel's fourth byte for 32-bit sections when `with_alpha`, else
// 255. Indexed pixels are looked up in the colour table. The span must lie inside the bitmap.
void ReadRow(const DibSection& bitmap, int x, int y, int count, bool with_alpha, std::uint32_t* out);

// The nearest colour-table entry of RGB colours, remembered for the colours already asked, so
// that an indexed destination costs a table search per distinct colour, not per pixel.
class NearestIndexCache {
 public:
  explicit NearestIndexCache(const DibSection& bitmap);
  int Find(std::uint8_t r, std::uint8_t g, std::uint8_t b);

 private:
  const RGBQUAD* table_;
  int count_;
  std::vector<std::uint32_t> keys_;     // 0x01RRGGBB for a remembered colour, 0 for an empty slot
  std::vector<std::uint8_t> indices_;  // the entry found for the colour in the same slot
};

// Mixes `count` overlay pixels onto row `y` (from the top) from column `x`: each channel becomes
// P + old·(255 − W)/255, in RGB for every depth. Indexed sections take the nearest entry (through
// `cache`, which must belong to this bitmap); 32-bit sections with AlphaInUse() mix
// premultiplied and gain W in alpha. The span must lie inside the bitmap. Does not touch the
// bitmap's generation.
void CompositeRow(DibSection& bitmap, int x, int y, int count, const Premul* overlay,
                  NearestIndexCache* cache);

// Mixes one overlay pixel onto the 24-bit pixel at `p` (blue, green, red) as CompositeRow does:
// P + Div255(old·(255 − W)) in each channel, the three at once in 16-bit lanes of one word.
inline void MixPixel24(std::uint8_t* p, Premul o) {
  constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull, kHalf = 0x0000008000800080ull;
  const std::uint32_t inverse = 255 - (o >> 24);
  const std::uint64_t old = p[0] | (std::uint64_t{p[1]} << 16) | (std::uint64_t{p[2]} << 32);
  std::uint64_t v = old * inverse + kHalf;
  v = ((v + ((v >> 8) & kLanes)) >> 8) & kLanes;
  v += (o & 0xFFull) | ((o & 0xFF00ull) << 8) | ((o & 0xFF0000ull) << 16);
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 32);
}

// (value + 127) / 255 for value in [0, 255·255], without a division.
inline std::uint32_t Div255(std::uint32_t value) {
  value += 128;
  return (value + (value >> 8)) >> 8;
}

}  // namespace gdi::pixel
