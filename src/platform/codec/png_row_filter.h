// PngRowFilter: the filter of each row of a PNG's image data, chosen as libpng's writer chooses
// it, so that the bytes deflate sees (and the file written) are the ones libpng would give.
// Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec {

class PngRowFilter {
 public:
  // Rows of `row_bytes` bytes whose pixels take `pixel_bytes` bytes (at least 1: rows of pixels
  // under a byte count one). `adaptive`: each row gets the filter (None, Sub, Up, Average,
  // Paeth) whose bytes, read as signed, have the smallest sum of magnitudes, the first of them on
  // a tie (libpng's choice for 8- and 16-bit files); otherwise every row is left unfiltered
  // (libpng's choice for palette files and depths under 8). Throws std::bad_alloc.
  PngRowFilter(std::size_t row_bytes, std::size_t pixel_bytes, bool adaptive);

  // The filtered row: its filter type, then `row_bytes` bytes. `previous` is the unfiltered row
  // above, null for the first row of the picture. The bytes stay valid until the next call.
  const std::uint8_t* Filter(const std::uint8_t* row, const std::uint8_t* previous);

  std::size_t FilteredBytes() const { return row_bytes_ + 1; }

 private:
  std::size_t row_bytes_;
  std::size_t pixel_bytes_;
  bool adaptive_;
  std::vector<std::uint8_t> zeros_;  // the row above the first
  std::vector<std::uint8_t> best_;   // the best filtered row so far
  std::vector<std::uint8_t> trial_;  // the row being tried
};

}  // namespace codec
