// The image data of a PNG file: its rows filtered (PngRowFilter), deflated and written as IDAT
// chunks, on one thread or on several in bands of rows. Internal to the codec layer.
//
// On one thread the chunks are byte for byte what libpng writes with the same settings (its zlib
// level, window and memory level, the strategy chosen here, chunks of 8192 bytes). On several,
// each band of rows is deflated on a thread of its own as a part of one stream: every band but
// the first starts from the last 32 KiB of the filtered bytes before it as its dictionary, every
// band but the last ends on a sync flush (an empty stored block, so the next begins on a byte),
// and the stream's Adler-32 is combined from the bands'. The file is then a few bytes per band
// larger. The strategy: libpng's (Z_FILTERED for filtered rows) for pictures under 1 MiB of
// filtered rows; for larger ones Z_RLE where a sample of the rows codes no larger with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/codec/status.h"

namespace codec {

// Writes row `y`'s bytes, as the PNG stores them before filtering, to `out`; `scratch` is the
// caller's own buffer for the conversion, kept between calls on one thread. Called on several
// threads at once, for different rows.
using PngRowPacker = std::function<void(int y, std::uint8_t* out, std::vector<std::uint32_t>* scratch)>;

struct PngImageDataShape {
  int height = 0;               // rows, at least 1
  std::size_t row_bytes = 0;    // bytes of one row before filtering, at least 1
  std::size_t pixel_bytes = 1;  // bytes of one pixel, 1 for pixels under a byte
  bool adaptive = true;         // rows filtered (8 and 16 bits) or left as they are (palette, under 8 bits)
  int level = 3;                // zlib level, 0-9
};

// The bands a picture of `shape` is deflated in with up to `threads` threads: one on one thread
// or for a picture of less than 4 MiB of filtered rows (so that small files stay exactly
// libpng's); otherwise one per thread, as far as each gets 2 MiB, and enough that none holds
// more than 4 MiB.
int PngBandCount(const PngImageDataShape& shape, int threads);

// Writes the image data of `shape`, rows from `pack`, to `file` as IDAT chunks in PngBandCount
// bands, deflated in rounds of `threads` bands at once: besides one row per thread, at most one
// round's deflated bands are held. Ok; OutOfMemory (zlib's state or a band's buffers);
// Win32Error when a write failed.
Status WritePngImageData(const PngImageDataShape& shape, int threads, const PngRowPacker& pack, std::FILE* file);

}  // namespace codec
