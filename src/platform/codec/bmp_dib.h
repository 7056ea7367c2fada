// The device-independent bitmap inside a BMP file or an icon entry: its information header, bit
// fields and colour table, and the pixels that follow. Shared by the BMP and ICO decoders.
// Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codec/bitmap.h"

namespace codec {

enum : std::uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
  kBiJpeg = 4,
  kBiPng = 5,
  kBiAlphaBitfields = 6,
};

inline constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

struct DibInfo {
  std::uint32_t header_size = 0;
  bool os2 = false;           // OS/2 header: 3-byte palette entries (v1), compression 3/4 mean Huffman/RLE24
  std::int64_t width = 0;
  std::int64_t height = 0;    // rows, always positive
  bool top_down = false;      // rows stored top row first (negative height)
  std::uint32_t bit_count = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha; meaningful with bit fields
  bool bit_fields = false;      // pixels are read through masks (16- and 32-bit files)
  ColorPalette palette;         // the colour table, entries opaque
  std::uint32_t cs_type = 0;    // v5 colour space type; kProfileEmbedded when a profile follows
  std::uint32_t profile_offset = 0;  // from the start of the information header
  std::uint32_t profile_size = 0;
  std::size_t table_end = 0;    // offset just past the header, bit fields and colour table
};

// Reads the information header at `offset` of `data`, its bit fields and its colour table. The
// colour table may not reach past `table_limit` (the start of the pixels when the file gives it)
// and is cut to what fits there. GenericError for a header that is damaged or not supported.
Status ParseDibInfo(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t table_limit,
                    DibInfo* info);

// The pixel format that DecodeDibPixels gives for `info`.
PixelFormat DibPixelFormat(const DibInfo& info);

// Decodes uncompressed or bit-field pixels (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS) starting at
// `pixels` (`size` bytes available). An alpha mask under which every sample is 0 is dropped, so
// such a picture is opaque rather than invisible. GenericError when the rows do not all fit;
// OutOfMemory or ValueOverflow past the decode budget.
Status DecodeDibPixels(const DibInfo& info, const std::uint8_t* pixels, std::size_t size, std::unique_ptr<Bitmap>* out);

// Decodes RLE4 or RLE8 pixels. Pixels the data never sets (skipped by a delta or an early end of
// line or of the bitmap) are transparent: the result is then 32-bit ARGB, otherwise indexed.
Status DecodeDibRle(const DibInfo& info, const std::uint8_t* pixels, std::size_t size, std::unique_ptr<Bitmap>* out);

}  // namespace codec
