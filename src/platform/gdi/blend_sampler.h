// Resampling of a source rectangle through an affine map onto the device pixel grid: bilinear
// sampling, edges smoothed by each device pixel's distance to the rectangle's border, and the
// blend weight folded in, giving premultiplied overlay pixels ready to mix. Internal to the
// drawing layer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/pixel_rows.h"

namespace gdi::blend {

// device = (m11·s + m21·t + dx, m12·s + m22·t + dy) for the source point (s, t): the layout of
// an XFORM. Continuous coordinates; pixel (i, j) covers [i, i + 1) × [j, j + 1).
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// Integer bounds [left, right) × [top, bottom) in device pixels.
struct Box {
  long long left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
  long long Area() const { return Empty() ? 0 : (right - left) * (bottom - top); }
};

class Sampler {
 public:
  // `area` is the source rectangle, already inside `source`. `alpha` is the constant weight;
  // with `source_alpha` each source pixel's fourth byte (straight alpha) multiplies it. With
  // `reach`, only device pixels inside it will be asked for, and only the source pixels they
  // can sample are kept.
  Sampler(const DibSection& source, const RECT& area, const Affine& map, std::uint8_t alpha, bool source_alpha,
          const Box* reach = nullptr);

  // Device pixels that can receive any weight: the mapped rectangle's bounding box, one pixel
  // wider on every side for the smoothed edge.
  Box Bounds() const { return bounds_; }

  // Resamples device row `y`, columns [begin, end), into `out` (room for end − begin pixels).
  // *first and *last (exclusive), relative to `begin`, bound the pixels of non-zero weight; both
  // are 0 when there are none. Only the pixels between them are meaningful: the rest of `out`
  // may be left as it was.
  void Row(long long y, long long begin, long long end, pixel::Premul* out, int* first, int* last) const;

 private:
  // The source rectangle with a one-pixel border repeating its edge pixels, premultiplied,
  // each channel widened to 16 bits (0x00AA00RR00GG00BB) for two-tap mixing without unpacking.
  // One pixel near the rectangle's border: coverage-weighted bilinear sample at (s, t).
  std::uint32_t EdgePixel(double s, double t) const;

  std::vector<std::uint64_t> texels_;
  int texels_width_ = 0, texels_height_ = 0;
  double texel_s_ = 0, texel_t_ = 0;  // the source pixel held by texel (1, 1)
  double s0_, s1_, t0_, t1_;    // the source rectangle
  double n11_, n12_, n21_, n22_;  // the inverse of the map's matrix
  double dx_, dy_;
  double s_scale_, t_scale_;    // device pixels per source unit across the s and t edges
  double alpha_;
  Box bounds_;
};

}  // namespace gdi::blend
