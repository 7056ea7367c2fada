// Pixel operations on DIB sections of every bit depth, shared by text output and blending.
// Internal to the drawing layer.
#pragma once

#include <cstdint>

#include "platform/gdi/objects.h"
#include "platform/gdi/types.h"

namespace gdi {

// Paints `color` through an 8-bit coverage mask (0 = untouched, 255 = full colour) onto the
// bitmap: the mask's pixel (u, v) lies on the device pixel (left + u, top + v), top-based rows.
// Clipped to the bitmap. Each covered pixel becomes color·c + old·(1 − c) with c = coverage/255,
// computed in RGB for every depth (indexed bitmaps take the nearest colour-table entry; 16-bit
// ones their 5/6-bit channels; 32-bit ones with AlphaInUse() also gain coverage in alpha,
// premultiplied mixing). Bumps the bitmap's generation.
void PaintCoverage(DibSection& bitmap, const std::uint8_t* mask, int mask_width, int mask_height,
                   int mask_stride, int left, int top, COLORREF color);

// Nearest colour-table entry (squared RGB distance, lowest index on ties) among `count` entries.
int NearestColorIndex(const RGBQUAD* table, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace gdi
