// The coverage filters against their definitions, computed the slow way on small planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/gdi/coverage_filters.h"

namespace {

// The seeded generator gives the same plane for the same seed, so a failing case can be repeated.
// About one byte in seven takes a second draw cut to eight bits, which may itself be 0.
std::vector<std::uint8_t> RandomPlane(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(width) * height);
  // Mostly empty with a few values, as glyph coverage and logo alpha are.
  for (auto& value : plane) value = random() % 7 == 0 ? static_cast<std::uint8_t>(random()) : 0;
  return plane;
}

TEST(CoverageFilters, DilationIsTheLargestValueWithinTheDisc) {
  struct Case {
    int width, height, radius;
  };
  // The last two shapes are narrower than the disc: at radius 10 it spans 21 rows over a plane 3
  // rows high, so the window is cut at the top and bottom for every pixel.
  static constexpr Case kCases[] = {{23, 17, 1}, {40, 9, 3}, {31, 31, 6}, {5, 40, 4}, {64, 3, 10}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
    const std::vector<std::uint8_t> source = RandomPlane(c.width, c.height, c.radius);
    std::vector<std::uint8_t> grown = source;
    gdi::DilateCoverage(grown.data(), c.width, c.height, c.radius);
    // The extra half pixel decides which neighbours count. Radius 1 reaches 1.5, so a diagonal
    // neighbour at 1.41 is inside and a pixel two steps away is not.
    const double reach = c.radius + 0.5;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t best = 0;
        for (int v = 0; v < c.height; ++v)
          for (int u = 0; u < c.width; ++u)
            if (std::hypot(u - x, v - y) <= reach) best = std::max(best, source[v * c.width + u]);
        ASSERT_EQ(grown[y * c.width + x], best) << x << "," << y;
      }
    }
  }
}

TEST(CoverageFilters, BlurKeepsTheSumAndSpreadsNoFurtherThanItsRadius) {
  const int width = 41, height = 41, radius = 5;
  std::vector<std::uint8_t> plane(width * height, 0);
  // Two full pixels side by side in the middle row put 510 into the plane, with room for the
  // radius on every side.
  plane[20 * width + 20] = 255;
  plane[20 * width + 21] = 255;
  gdi::BlurCoverage(plane.data(), width, height, radius);
  long sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      sum += plane[y * width + x];
      // With radius 5 the pair may reach columns 15 to 26 and rows 15 to 25; anything beyond must
      // stay exactly zero.
      if (std::abs(y - 20) > radius || x < 20 - radius || x > 21 + radius) {
        ASSERT_EQ(plane[y * width + x], 0);
      }
    }
  }
  // The result is held in whole bytes, so rounding over the spread pixels can shift the sum a
  // little.
  EXPECT_NEAR(sum, 510, 20);
  EXPECT_GT(plane[20 * width + 20], plane[20 * width + 24]);
  EXPECT_EQ(plane[20 * width + 20], plane[20 * width + 21]) << "symmetric about the pair";

  // Radius 0 must leave the bytes as they are in both filters, here on a single row.
  std::vector<std::uint8_t> untouched = {1, 2, 3};
  gdi::BlurCoverage(untouched.data(), 3, 1, 0);
  gdi::DilateCoverage(untouched.data(), 3, 1, 0);
  EXPECT_EQ(untouched, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
