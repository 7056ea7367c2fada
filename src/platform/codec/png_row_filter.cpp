#include "platform/codec/png_row_filter.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {

// A filtered byte's weight in the choice: its magnitude read as a signed byte.
// (v below 128, else 256 - v: the smaller of v and its negation).
inline std::uint8_t Magnitude(std::uint8_t v) { return std::min(v, static_cast<std::uint8_t>(-v)); }

// A trial gives up once its sum passes the best so far; it looks every kStride bytes, which
// leaves the choice as it is (the sum only grows) and the loops free of a branch per byte.
constexpr std::size_t kStride = 256;

inline std::uint8_t Paeth(int a, int b, int c) {
  const int p = b - c;
  const int q = a - c;
  const int pa = p < 0 ? -p : p;
  const int pb = q < 0 ? -q : q;
  const int pc = p + q < 0 ? -(p + q) : p + q;
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters bytes [from, to) of `row` by `kind` (1 Sub, 2 Up, 3 Average, 4 Paeth) into `out`;
// `left`: the bytes have a left neighbour `pixel_bytes` before them (all but the first pixel's).
// Returns their summed magnitudes.
template <int kind, bool left>
std::size_t FilterSpan(const std::uint8_t* row, const std::uint8_t* up, std::size_t pixel_bytes, std::size_t from,
                       std::size_t to, std::uint8_t* out) {
  std::size_t sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int a = left ? row[i - pixel_bytes] : 0;
    const int b = up[i];
    const int c = left ? up[i - pixel_bytes] : 0;
    int predicted = 0;
    if constexpr (kind == 1) predicted = a;
    if constexpr (kind == 2) predicted = b;
    if constexpr (kind == 3) predicted = (a + b) >> 1;
    if constexpr (kind == 4) predicted = Paeth(a, b, c);
    const auto v = static_cast<std::uint8_t>(row[i] - predicted);
    out[i] = v;
    sum += Magnitude(v);
  }
  return sum;
}

// The whole row by `kind`, or as far as needed to see that its sum passes `limit`.
template <int kind>
std::size_t FilterRow(const std::uint8_t* row, const std::uint8_t* up, std::size_t row_bytes, std::size_t pixel_bytes,
                      std::size_t limit, std::uint8_t* out) {
  const std::size_t head = std::min(pixel_bytes, row_bytes);
  std::size_t sum = FilterSpan<kind, false>(row, up, pixel_bytes, 0, head, out);
  for (std::size_t from = head; from < row_bytes && sum <= limit; from += kStride) {
    sum += FilterSpan<kind, true>(row, up, pixel_bytes, from, std::min(row_bytes, from + kStride), out);
  }
  return sum;
}

}  // namespace

PngRowFilter::PngRowFilter(std::size_t row_bytes, std::size_t pixel_bytes, bool adaptive)
    : row_bytes_(row_bytes),
      pixel_bytes_(std::max<std::size_t>(1, pixel_bytes)),
      adaptive_(adaptive),
      zeros_(row_bytes, 0),
      best_(row_bytes + 1),
      trial_(row_bytes + 1) {}

const std::uint8_t* PngRowFilter::Filter(const std::uint8_t* row, const std::uint8_t* previous) {
  const std::uint8_t* up = previous != nullptr ? previous : zeros_.data();
  // Unfiltered first: the others must do strictly better to be taken.
  best_[0] = 0;
  std::memcpy(best_.data() + 1, row, row_bytes_);
  if (!adaptive_) return best_.data();
  std::size_t best_sum = 0;
  for (std::size_t i = 0; i < row_bytes_; ++i) best_sum += Magnitude(row[i]);
  const auto attempt = [&](std::uint8_t kind, auto filter) {
    const std::size_t sum = filter(row, up, row_bytes_, pixel_bytes_, best_sum, trial_.data() + 1);
    if (sum < best_sum) {
      best_sum = sum;
      trial_[0] = kind;
      best_.swap(trial_);
    }
  };
  attempt(1, FilterRow<1>);
  attempt(2, FilterRow<2>);
  attempt(3, FilterRow<3>);
  attempt(4, FilterRow<4>);
  return best_.data();
}

}  // namespace codec
