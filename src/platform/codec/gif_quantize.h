// Colour reduction for the GIF encoder: turns a truecolour picture into at most 256 palette
// indexes. Internal to the codec layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/codec/bitmap.h"

namespace codec {

// The result of quantising: one index per pixel, row after row, and the palette (opaque
// 0xFFRRGGBB entries). `transparent` is the index given to pixels with alpha below 128, or -1
// when there are none.
struct QuantizedImage {
  std::vector<std::uint8_t> indexes;
  std::vector<std::uint32_t> palette;
  int transparent = -1;
};

// Quantises the straight-ARGB pixels `argb` (width * height values, row after row). A picture
// with at most 256 distinct colours (transparent pixels counting as one) keeps them exactly;
// otherwise a median cut over a 5-5-5 histogram chooses the palette and Floyd-Steinberg error
// diffusion maps the pixels. Throws std::bad_alloc when memory runs out.
QuantizedImage Quantize(const std::vector<std::uint32_t>& argb, int width, int height);

}  // namespace codec
