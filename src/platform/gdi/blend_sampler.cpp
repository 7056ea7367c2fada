// Bilinear resampling of a source rectangle through an affine map, with smoothed edges.
#include "platform/gdi/blend_sampler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi::blend {
namespace {

constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
constexpr std::uint64_t kHalf = 0x0080008000800080ull;

std::uint64_t Widen(std::uint32_t p) {
  return (p & 0xFFull) | ((p & 0xFF00ull) << 8) | ((p & 0xFF0000ull) << 16) | ((p & 0xFF000000ull) << 24);
}

std::uint32_t Narrow(std::uint64_t v) {
  return static_cast<std::uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000));
}

// a·(256 − f) + b·f, rounded and brought back to 8 bits per lane; f in [0, 256].
inline std::uint64_t Lerp(std::uint64_t a, std::uint64_t b, std::uint32_t f) {
  return ((a * (256 - f) + b * f + kHalf) >> 8) & kLanes;
}

// Each lane times k/255, rounded; lanes and k at most 255.
inline std::uint64_t ScaleLanes(std::uint64_t v, std::uint32_t k) {
  v = v * k + kHalf;
  return ((v + ((v >> 8) & kLanes)) >> 8) & kLanes;
}

}  // namespace

Sampler::Sampler(const DibSection& source, const RECT& area, const Affine& map, std::uint8_t alpha,
                 bool source_alpha)
    : s0_(area.left), s1_(area.right), t0_(area.top), t1_(area.bottom), dx_(map.dx), dy_(map.dy), alpha_(alpha) {
  const double determinant = map.m11 * map.m22 - map.m12 * map.m21;
  n11_ = map.m22 / determinant;
  n12_ = -map.m21 / determinant;
  n21_ = -map.m12 / determinant;
  n22_ = map.m11 / determinant;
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
  bounds_ = Box{static_cast<long long>(std::floor(min_x)) - 1, static_cast<long long>(std::floor(min_y)) - 1,
                static_cast<long long>(std::ceil(max_x)) + 1, static_cast<long long>(std::ceil(max_y)) + 1};

  const int width = area.right - area.left, height = area.bottom - area.top;
  texels_width_ = width + 2;
  texels_height_ = height + 2;
  texels_.resize(static_cast<std::size_t>(texels_width_) * texels_height_);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    pixel::ReadRow(source, area.left, area.top + y, width, source_alpha, row.data());
    std::uint64_t* out = texels_.data() + static_cast<std::size_t>(y + 1) * texels_width_;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = row[x];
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
  std::copy_n(texels_.data() + texels_width_, texels_width_, texels_.data());
  std::copy_n(texels_.data() + static_cast<std::size_t>(height) * texels_width_, texels_width_,
              texels_.data() + static_cast<std::size_t>(height + 1) * texels_width_);
}

void Sampler::Row(long long y, long long begin, long long end, pixel::Premul* out, int* first, int* last) const {
  const int count = static_cast<int>(end - begin);
  std::fill_n(out, count, 0u);
  *first = *last = 0;
  const double qx = static_cast<double>(begin) + 0.5 - dx_;
  const double qy = static_cast<double>(y) + 0.5 - dy_;
  const double s_start = n11_ * qx + n12_ * qy;
  const double t_start = n21_ * qx + n22_ * qy;

  // Columns where both source coordinates lie within half a device pixel of the rectangle.
  double lo = 0, hi = count;
  auto limit = [&](double start, double step, double a, double b) {
    if (step == 0) {
      if (!(start > a && start < b)) hi = -1;
      return;
    }
    double i1 = (a - start) / step, i2 = (b - start) / step;
    if (i1 > i2) std::swap(i1, i2);
    lo = std::max(lo, i1);
    hi = std::min(hi, i2);
  };
  limit(s_start, n11_, s0_ - 0.5 / s_scale_, s1_ + 0.5 / s_scale_);
  limit(t_start, n21_, t0_ - 0.5 / t_scale_, t1_ + 0.5 / t_scale_);
  if (!(lo < hi)) return;
  const int from = std::max(0, static_cast<int>(std::floor(lo)) - 1);
  const int to = std::min(count, static_cast<int>(std::ceil(hi)) + 1);

  const int max_x = texels_width_ - 2, max_y = texels_height_ - 2;
  int first_set = -1, last_set = -1;
  for (int i = from; i < to; ++i) {
    const double s = s_start + n11_ * i, t = t_start + n21_ * i;
    const double cover_s = std::min(s - s0_, s1_ - s) * s_scale_ + 0.5;
    const double cover_t = std::min(t - t0_, t1_ - t) * t_scale_ + 0.5;
    if (cover_s <= 0 || cover_t <= 0) continue;
    const std::uint32_t weight =
        static_cast<std::uint32_t>(alpha_ * std::min(cover_s, 1.0) * std::min(cover_t, 1.0) + 0.5);
    if (weight == 0) continue;

    // Texel coordinates: texel (1, 1) is the source pixel (s0, t0), its centre at s0 + 0.5.
    const double u = s - s0_ + 0.5, v = t - t0_ + 0.5;
    const int ix = std::clamp(static_cast<int>(u), 0, max_x);
    const int iy = std::clamp(static_cast<int>(v), 0, max_y);
    const std::uint32_t fx = static_cast<std::uint32_t>(std::clamp((u - ix) * 256 + 0.5, 0.0, 256.0));
    const std::uint32_t fy = static_cast<std::uint32_t>(std::clamp((v - iy) * 256 + 0.5, 0.0, 256.0));
    const std::uint64_t* top = texels_.data() + static_cast<std::size_t>(iy) * texels_width_ + ix;
    const std::uint64_t* bottom = top + texels_width_;
    const std::uint64_t mixed = Lerp(Lerp(top[0], top[1], fx), Lerp(bottom[0], bottom[1], fx), fy);
    const std::uint32_t p = Narrow(ScaleLanes(mixed, weight));
    if ((p >> 24) == 0) continue;
    out[i] = p;
    if (first_set < 0) first_set = i;
    last_set = i;
  }
  if (first_set >= 0) {
    *first = first_set;
    *last = last_set + 1;
  }
}

}  // namespace gdi::blend
