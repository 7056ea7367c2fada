// Filters over 8-bit coverage (or alpha) planes, as text effects and picture outlines and shadows
// need them. A plane is `width` × `height` bytes, row after row; values beyond its edges count as
// 0. Both run in time proportional to the plane's area times the radius.
#pragma once

#include <cstdint>

namespace gdi {

// Blurs the plane in place by a Gaussian of standard deviation radius / 2 cut at `radius`
// pixels each way, rows then columns. The weights sum to one, so the coverage's sum is kept
// where the plane leaves room round it. A radius of 0 or less changes nothing.
void BlurCoverage(std::uint8_t* plane, int width, int height, int radius);

// Grows the plane in place by a disc of `radius` pixels: each value becomes the largest within
// radius + 0.5 of it, so a soft edge moves outward with its softness. A radius of 0 or less
// changes nothing.
void DilateCoverage(std::uint8_t* plane, int width, int height, int radius);

}  // namespace gdi
