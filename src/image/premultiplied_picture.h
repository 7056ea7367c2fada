// A picture as plain premultiplied pixels, for work on an overlay picture that the drawing layer
// does not do itself: resampling it to another size, and building its outline and shadow.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

// Pixels 0xAARRGGBB (the byte order of a 32-bit DIB pixel, and pixman's a8r8g8b8), each colour
// already multiplied by its alpha; rows top first, `Width` pixels each, no padding.
struct PremultipliedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// The `width` × `height` picture selected into `source` (any bit depth; the fourth byte is its
// alpha when the bitmap says its alpha is in use, else every pixel is opaque), premultiplied.
// False, with `out` unchanged, when there is no memory or no section can be made.
bool PremultipliedCopyOf(gdi::Dc& source, int width, int height, PremultipliedPicture* out);

// A 32-bit top-down DIB section holding `picture` with straight alpha, its alpha in use, ready
// to be blended with per-pixel alpha. Null when the section cannot be made.
gdi::HBITMAP SectionOf(const PremultipliedPicture& picture);

// `source` resampled to `width` × `height` (both at least 1): area averaging when it shrinks
// (each new pixel is the mean of the old ones it covers), a Mitchell-Netravali cubic when it
// grows, its edge pixels repeated outward rather than faded. Colours are weighed by their alpha,
// so transparent pixels lend no colour to their neighbours. pixman's separable convolution does
// the work. False, with `out` unchanged, when pixman cannot start or memory runs out.
bool ResamplePicture(const PremultipliedPicture& source, int width, int height, PremultipliedPicture* out);
