// Conversion of doubles to 32-bit integers by truncation toward zero, saturating instead of
// overflowing: typed angles and coordinates are not bounded, and an out-of-range conversion must
// not be undefined. NaN gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline std::int32_t TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The same for a 64-bit integer sum that must fit a 32-bit field.
inline std::int32_t ClampToInt(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}
