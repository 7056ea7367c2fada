// Whether libpng's sequential reader would deliver every row of a PNG's image data, answered
// without unfiltering or transforming a row: the IDAT chunks are walked and inflated as libpng
// reads them (the same zlib calls on the same pieces of input, 8192 bytes at a time, and of
// output, one row at a time), with its checks: each chunk's CRC, the chunk headers between,
// each row's filter type, the stream's own errors, and after the last row the rest of the
// stream read as libpng's end-of-data check reads it. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

struct PngRowsLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned pixel_bits = 0;  // channels x bit depth, as the file stores them
  bool interlaced = false;  // Adam7
};

// `data` holds `size` bytes of the file (all libpng is shown of it); `at` is the offset just
// past the first IDAT chunk's length and type, where libpng's header read stops. No chunk of
// image data may be longer than libpng's own chunk limit (the caller leaves such files to
// libpng). True when libpng would read every row; the memory taken is one row and zlib's state.
// Throws std::bad_alloc.
bool PngImageDataReadsWhole(const std::uint8_t* data, std::size_t size, std::size_t at, const PngRowsLayout& layout);

}  // namespace codec
