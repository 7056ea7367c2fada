#include "platform/gdi/coverage_filters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace gdi {
namespace {

// Integer weights of a Gaussian of standard deviation radius / 2 over [-radius, radius],
// summing to 1 << 16.
std::vector<std::uint32_t> GaussianWeights(int radius) {
  const double sigma = radius / 2.0;
  std::vector<double> exact(2 * static_cast<std::size_t>(radius) + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += exact[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  std::vector<std::uint32_t> weights(exact.size());
  std::uint32_t total = 0;
  for (std::size_t i = 0; i < exact.size(); ++i)
    total += weights[i] = static_cast<std::uint32_t>(std::lround(exact[i] / sum * 65536));
  weights[radius] += 65536 - total;  // the rounding's remainder goes to the centre
  return weights;
}

// The largest value of `in` within `reach` of each of its `count` positions, by the van Herk /
// Gil-Werman scheme: in blocks of the window's length, a running maximum forward and one
// backward, so that any window is the backward maximum of its first block and the forward
// maximum of its last, whatever the reach.
void RunningMax(const std::uint8_t* in, int count, int reach, std::uint8_t* out, std::vector<std::uint8_t>& ahead,
                std::vector<std::uint8_t>& behind) {
  const int window = 2 * reach + 1;
  ahead.resize(count);
  behind.resize(count);
  for (int start = 0; start < count; start += window) {
    const int end = std::min(count, start + window);
    ahead[start] = in[start];
    for (int i = start + 1; i < end; ++i) ahead[i] = std::max(ahead[i - 1], in[i]);
    behind[end - 1] = in[end - 1];
    for (int i = end - 2; i >= start; --i) behind[i] = std::max(behind[i + 1], in[i]);
  }
  for (int i = 0; i < count; ++i) {
    const int lo = std::max(0, i - reach), hi = std::min(count - 1, i + reach);
    if (lo / window != hi / window) {
      out[i] = std::max(behind[lo], ahead[hi]);
    } else {
      // One block: a window cut by the row's start begins it, one cut by the row's end ends it.
      out[i] = lo % window == 0 ? ahead[hi] : behind[lo];
    }
  }
}

}  // namespace

void BlurCoverage(std::uint8_t* plane, int width, int height, int radius) {
  if (width <= 0 || height <= 0 || radius <= 0) return;
  const std::vector<std::uint32_t> weights = GaussianWeights(radius);
  std::vector<std::uint8_t> across(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(y) * width;
    std::uint8_t* out = across.data() + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      std::uint32_t sum = 0;
      const int lo = std::max(0, x - radius), hi = std::min(width - 1, x + radius);
      for (int k = lo; k <= hi; ++k) sum += in[k] * weights[k - x + radius];
      out[x] = static_cast<std::uint8_t>((sum + 32768) >> 16);
    }
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = plane + static_cast<std::ptrdiff_t>(y) * width;
    const int lo = std::max(0, y - radius), hi = std::min(height - 1, y + radius);
    for (int x = 0; x < width; ++x) {
      std::uint32_t sum = 0;
      for (int k = lo; k <= hi; ++k) sum += across[static_cast<std::ptrdiff_t>(k) * width + x] * weights[k - y + radius];
      out[x] = static_cast<std::uint8_t>((sum + 32768) >> 16);
    }
  }
}

void DilateCoverage(std::uint8_t* plane, int width, int height, int radius) {
  if (width <= 0 || height <= 0 || radius <= 0) return;
  const std::size_t area = static_cast<std::size_t>(width) * height;
  const std::vector<std::uint8_t> source(plane, plane + area);
  std::vector<std::uint8_t> row(width), ahead, behind;
  std::fill(plane, plane + area, 0);
  // The disc as rows: at vertical distance dy it reaches `half` pixels either way. Each source
  // row's running maximum over that half width raises the output row dy away.
  for (int dy = -radius; dy <= radius; ++dy) {
    const double r = radius + 0.5;
    const int half = static_cast<int>(std::floor(std::sqrt(r * r - static_cast<double>(dy) * dy)));
    for (int y = std::max(0, -dy); y < height && y + dy < height; ++y) {
      RunningMax(source.data() + static_cast<std::ptrdiff_t>(y + dy) * width, width, half, row.data(), ahead, behind);
      std::uint8_t* out = plane + static_cast<std::ptrdiff_t>(y) * width;
      for (int x = 0; x < width; ++x) out[x] = std::max(out[x], row[x]);
    }
  }
}

}  // namespace gdi
