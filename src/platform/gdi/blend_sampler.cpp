// Bilinear resampling of a source rectangle through an affine map, with smoothed edges.
#include "platform/gdi/blend_sampler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi::blend {
namespace {

// Mask of the four 16-bit lanes, each holding one 8-bit channel in its low byte. The spare high
// byte gives products room.
constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
// 128 in each lane: half of the 256 that the shifts by 8 divide by, so results round instead of
// truncating.
constexpr std::uint64_t kHalf = 0x0080008000800080ull;

// Spreads the bytes over the lanes in order: 0x80402010 becomes 0x0080004000200010.
std::uint64_t Widen(std::uint32_t p) {
  return (p & 0xFFull) | ((p & 0xFF00ull) << 8) | ((p & 0xFF0000ull) << 16) | ((p & 0xFF000000ull) << 24);
}

// Inverse of Widen; it takes only the low byte of each lane, so lanes must already be at most 255.
std::uint32_t Narrow(std::uint64_t v) {
  return static_cast<std::uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000));
}

// a·(256 − f) + b·f, rounded and brought back to 8 bits per lane; f in [0, 256].
inline std::uint64_t Lerp(std::uint64_t a, std::uint64_t b, std::uint32_t f) {
  // The largest lane sum is 255·256 + 128 = 65408, so nothing carries into the next lane. For a =
  // 10, b = 20, f = 64: (1920 + 1280 + 128) >> 8 = 13. The mask removes bits shifted down from the
  // lane above.
  return ((a * (256 - f) + b * f + kHalf) >> 8) & kLanes;
}

// Each lane times k/255, rounded; lanes and k at most 255.
inline std::uint64_t ScaleLanes(std::uint64_t v, std::uint32_t k) {
  v = v * k + kHalf;
  // Adding v >> 8 before the final shift turns a division by 256 into one by 255. The peak, 65153
  // + 254, still fits in 16 bits.
  return ((v + ((v >> 8) & kLanes)) >> 8) & kLanes;
}

}  // namespace

Sampler::Sampler(const DibSection& source, const RECT& area, const Affine& map, std::uint8_t alpha,
                 bool source_alpha, const Box* reach)
    : s0_(area.left), s1_(area.right), t0_(area.top), t1_(area.bottom), dx_(map.dx), dy_(map.dy), alpha_(alpha) {
  // The inverse takes device offsets back to source points: s = n11·x + n12·y, t = n21·x + n22·y,
  // after dx and dy are subtracted.
  const double determinant = map.m11 * map.m22 - map.m12 * map.m21;
  n11_ = map.m22 / determinant;
  n12_ = -map.m21 / determinant;
  n21_ = -map.m12 / determinant;
  n22_ = map.m11 / determinant;
  // (n11, n12) is the change of s per device pixel, so one over its length measures distance at
  // right angles to the s edges, even under shear. Doubling the width gives n11 = 0.5 and a scale
  // of 2.
  s_scale_ = 1 / std::hypot(n11_, n12_);
  t_scale_ = 1 / std::hypot(n21_, n22_);

  // Bounding box of the mapped corners.
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (double s : {s0_, s1_}) {
    for (double t : {t0_, t1_}) {
      const double x = map.m11 * s + map.m21 * t + map.dx, y = map.m12 * s + map.m22 * t + map.dy;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  // A mapped span from 2.3 to 7.6 gives left 1 and right 9.
  bounds_ = Box{static_cast<long long>(std::floor(min_x)) - 1, static_cast<long long>(std::floor(min_y)) - 1,
                static_cast<long long>(std::ceil(max_x)) + 1, static_cast<long long>(std::ceil(max_y)) + 1};

  // The source pixels to keep: all of the rectangle, or only those that the device pixels in
  // `reach` can sample (with two pixels to spare for the bilinear taps).
  RECT region = area;
  // The corners of `reach` go through the inverse map; the box around them in source space holds
  // every point that a device pixel in it can map to.
  if (reach) {
    double lo_s = INFINITY, hi_s = -INFINITY, lo_t = INFINITY, hi_t = -INFINITY;
    for (double x : {static_cast<double>(reach->left), static_cast<double>(reach->right)}) {
      for (double y : {static_cast<double>(reach->top), static_cast<double>(reach->bottom)}) {
        const double s = n11_ * (x - dx_) + n12_ * (y - dy_), t = n21_ * (x - dx_) + n22_ * (y - dy_);
        lo_s = std::min(lo_s, s), hi_s = std::max(hi_s, s);
        lo_t = std::min(lo_t, t), hi_t = std::max(hi_t, t);
      }
    }
    // Clamps while still a double, because a far-off value would not fit the 32-bit integer.
    auto inside = [](double value, std::int32_t low, std::int32_t high) {
      return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    // The limits keep at least one column, and likewise one row, even when `reach` misses the
    // rectangle. With an area of 0 to 100, s from 40.2 to 60.7 keeps columns 38 to 63.
    region.left = inside(std::floor(lo_s) - 2, area.left, area.right - 1);
    region.right = inside(std::ceil(hi_s) + 2, region.left + 1, area.right);
    region.top = inside(std::floor(lo_t) - 2, area.top, area.bottom - 1);
    region.bottom = inside(std::ceil(hi_t) + 2, region.top + 1, area.bottom);
  }
  texel_s_ = region.left;
  texel_t_ = region.top;
  const int width = region.right - region.left, height = region.bottom - region.top;
  texels_width_ = width + 2;
  texels_height_ = height + 2;
  texels_.resize(static_cast<std::size_t>(texels_width_) * texels_height_);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    // Row 0 is left for the border, so source row y lands in texel row y + 1.
    std::uint64_t* out = texels_.data() + static_cast<std::size_t>(y + 1) * texels_width_;
    if (source.BitCount() == 24) {
      // The common photograph: straight from the bytes, opaque.
      const std::uint8_t* p = source.TopRow(region.top + y) + 3 * static_cast<std::size_t>(region.left);
      for (int x = 0; x < width; ++x, p += 3) {
        out[x + 1] = p[0] | (std::uint64_t{p[1]} << 16) | (std::uint64_t{p[2]} << 32) | (std::uint64_t{0xFF} << 48);
      }
      out[0] = out[1];
      out[width + 1] = out[width];
      continue;
    }
    pixel::ReadRow(source, region.left, region.top + y, width, source_alpha, row.data());
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = row[x];
      // Premultiplying before interpolation keeps the colour of transparent pixels from bleeding
      // into their neighbours.
      if (source_alpha) {
        const std::uint32_t a = p >> 24;
        p = (a << 24) | (pixel::Div255(((p >> 16) & 0xFF) * a) << 16) | (pixel::Div255(((p >> 8) & 0xFF) * a) << 8) |
            pixel::Div255((p & 0xFF) * a);
      }
      out[x + 1] = Widen(p);
    }
    out[0] = out[1];
    out[width + 1] = out[width];
  }
  // Must follow the loop: whole rows are copied, side borders included, which also fills the four
  // corners.
  std::copy_n(texels_.data() + texels_width_, texels_width_, texels_.data());
  std::copy_n(texels_.data() + static_cast<std::size_t>(height) * texels_width_, texels_width_,
              texels_.data() + static_cast<std::size_t>(height + 1) * texels_width_);
}

inline std::uint32_t Sampler::EdgePixel(double s, double t) const {
  // Signed distance to the nearer s edge in device pixels, plus a half: 0 at half a pixel outside,
  // 0.5 on the edge, 1 at half a pixel inside.
  const double cover_s = std::min(s - s0_, s1_ - s) * s_scale_ + 0.5;
  const double cover_t = std::min(t - t0_, t1_ - t) * t_scale_ + 0.5;
  if (cover_s <= 0 || cover_t <= 0) return 0;
  // Near a corner both coverages multiply. Alpha 200 with coverages 0.7 and 1 gives weight 140.
  const std::uint32_t weight = static_cast<std::uint32_t>(alpha_ * std::min(cover_s, 1.0) * std::min(cover_t, 1.0) + 0.5);
  if (weight == 0) return 0;
  // Texel (1, 1) is the first source pixel kept, its centre half a unit inside.
  const double u = s - texel_s_ + 0.5, v = t - texel_t_ + 0.5;
  // Stopping at size − 2 keeps the second tap, at ix + 1 and iy + 1, inside the texels. Points
  // beyond the border then get a fraction clamped to 0 or 256.
  const int ix = std::clamp(static_cast<int>(u), 0, texels_width_ - 2);
  const int iy = std::clamp(static_cast<int>(v), 0, texels_height_ - 2);
  const std::uint32_t fx = static_cast<std::uint32_t>(std::clamp((u - ix) * 256 + 0.5, 0.0, 256.0));
  const std::uint32_t fy = static_cast<std::uint32_t>(std::clamp((v - iy) * 256 + 0.5, 0.0, 256.0));
  const std::uint64_t* top = texels_.data() + static_cast<std::size_t>(iy) * texels_width_ + ix;
  const std::uint64_t* bottom = top + texels_width_;
  // All four lanes take the same weight, so the result stays premultiplied.
  return Narrow(ScaleLanes(Lerp(Lerp(top[0], top[1], fx), Lerp(bottom[0], bottom[1], fx), fy), weight));
}

void Sampler::Row(long long y, long long begin, long long end, pixel::Premul* out, int* first, int* last) const {
  const int count = static_cast<int>(end - begin);
  *first = *last = 0;
  // Samples at the pixel's centre. Along a row s and t then change linearly, by n11_ and n21_ per
  // column.
  const double qx = static_cast<double>(begin) + 0.5 - dx_;
  const double qy = static_cast<double>(y) + 0.5 - dy_;
  const double s_start = n11_ * qx + n12_ * qy;
  const double t_start = n21_ * qx + n22_ * qy;

  // Columns [lo, hi) where the source point (s, t) lies within the bounds given, as reals.
  auto columns = [](double start, double step, double a, double b, double* lo, double* hi) {
    // With no step the whole row is in or out; −1 lies below any lower bound used here, so the
    // range becomes empty.
    if (step == 0) {
      if (!(start > a && start < b)) *hi = -1;
      return;
    }
    // Solves start + step·i for both bounds; a negative step meets them in reverse order. Calling
    // it for s and then t intersects the two ranges.
    double i1 = (a - start) / step, i2 = (b - start) / step;
    if (i1 > i2) std::swap(i1, i2);
    *lo = std::max(*lo, i1);
    *hi = std::min(*hi, i2);
  };
  // Any weight at all: within half a device pixel outside the rectangle.
  double lo = 0, hi = count;
  columns(s_start, n11_, s0_ - 0.5 / s_scale_, s1_ + 0.5 / s_scale_, &lo, &hi);
  columns(t_start, n21_, t0_ - 0.5 / t_scale_, t1_ + 0.5 / t_scale_, &lo, &hi);
  if (!(lo < hi)) return;
  // The extra column on each side absorbs rounding, and EdgePixel returns 0 where it has no
  // coverage. Clamping keeps writes within `out`.
  const int from = std::clamp(static_cast<int>(std::floor(lo)) - 1, 0, count);
  const int to = std::clamp(static_cast<int>(std::ceil(hi)) + 1, from, count);
  // Full coverage: half a device pixel or more inside; one column of slack on either side.
  double inner_lo = from, inner_hi = to;
  columns(s_start, n11_, s0_ + 0.5 / s_scale_, s1_ - 0.5 / s_scale_, &inner_lo, &inner_hi);
  columns(t_start, n21_, t0_ + 0.5 / t_scale_, t1_ - 0.5 / t_scale_, &inner_lo, &inner_hi);
  // With no fully covered column, this default sends all of [from, to) through the first EdgePixel
  // loop and leaves the other two empty.
  int inner_from = to, inner_to = to;
  if (inner_lo < inner_hi) {
    // Here the slack goes inwards, so rounding cannot put a partly covered column in the fast
    // loop: 3.2 to 9.7 leaves columns 5 to 7.
    inner_from = std::clamp(static_cast<int>(std::ceil(inner_lo)) + 1, from, to);
    inner_to = std::clamp(static_cast<int>(std::floor(inner_hi)) - 1, inner_from, to);
  }

  for (int i = from; i < inner_from; ++i) out[i] = EdgePixel(s_start + n11_ * i, t_start + n21_ * i);
  for (int i = inner_to; i < to; ++i) out[i] = EdgePixel(s_start + n11_ * i, t_start + n21_ * i);

  // Inside, every pixel has the full weight: texel coordinates advance in 32.32 fixed point,
  // offset by half a 1/256 step so that truncating to 8 fractional bits rounds.
  constexpr double kOne = 4294967296.0;
  constexpr std::int64_t kRound = std::int64_t{1} << 23;
  // Starts from the exact position of inner_from, with the same half-texel offset as EdgePixel, so
  // the stretches join without a shift.
  std::int64_t u = std::llround((s_start + n11_ * inner_from - texel_s_ + 0.5) * kOne) + kRound;
  std::int64_t v = std::llround((t_start + n21_ * inner_from - texel_t_ + 0.5) * kOne) + kRound;
  // Each step is off by at most 2^-33 texel, so even 65536 columns drift by no more than 2^-17.
  const std::int64_t du = std::llround(n11_ * kOne), dv = std::llround(n21_ * kOne);
  const std::uint32_t weight = static_cast<std::uint32_t>(alpha_);
  const std::uint64_t* texels = texels_.data();
  const std::size_t stride = static_cast<std::size_t>(texels_width_);
  for (int i = inner_from; i < inner_to; ++i, u += du, v += dv) {
    // The top 32 bits index the texel and the next 8 are the fraction: 3.25 gives index 3 and fx =
    // 64.
    const std::uint32_t fx = static_cast<std::uint32_t>(u >> 24) & 0xFF, fy = static_cast<std::uint32_t>(v >> 24) & 0xFF;
    const std::uint64_t* top = texels + static_cast<std::size_t>(v >> 32) * stride + static_cast<std::size_t>(u >> 32);
    const std::uint64_t* bottom = top + stride;
    out[i] = Narrow(ScaleLanes(Lerp(Lerp(top[0], top[1], fx), Lerp(bottom[0], bottom[1], fx), fy), weight));
  }

  // Trims slack columns and edge pixels whose weight rounded to 0. Transparent pixels between the
  // ends stay in the span.
  int first_set = from, last_set = to;
  while (first_set < last_set && (out[first_set] >> 24) == 0) ++first_set;
  while (last_set > first_set && (out[last_set - 1] >> 24) == 0) --last_set;
  if (first_set < last_set) {
    *first = first_set;
    *last = last_set;
  }
}

}  // namespace gdi::blend
