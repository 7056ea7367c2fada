// Blending a source rectangle onto a destination moved by whole pixels only: straight row loops,
// with the common 24- and 32-bit pairs specialised. Internal to the drawing layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/objects.h"

namespace gdi::blend {

// Blends `area` of `source` (inside it) onto `destination`, source pixel (s, t) landing on
// destination pixel (s + offset_x, t + offset_y), clipped to the destination. Weights as in
// AlphaBlend. The bitmaps must be distinct. Does not touch the destination's generation.
void BlendUnturned(DibSection& destination, const DibSection& source, const RECT& area, long long offset_x,
                   long long offset_y, std::uint8_t alpha, bool source_alpha);

// dst = (src·alpha + dst·(255 − alpha)) / 255 rounded, for `count` bytes.
void MixBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, std::uint8_t alpha);

}  // namespace gdi::blend
