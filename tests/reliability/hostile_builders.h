// Builders of hostile picture files, made byte by byte in the test (and in bench/bench_hostile):
// headers that claim more than their bytes can hold, icons that list one picture thousands of
// times, PNG files cut short in their image data.
#pragma once

#include <png.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace hostile {

using Bytes = std::vector<std::uint8_t>;

inline void Put(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}
inline void PutBig16(Bytes& out, unsigned v) { Put(out, {int(v >> 8 & 0xFF), int(v & 0xFF)}); }
inline void PutBig32(Bytes& out, std::uint32_t v) {
  Put(out, {int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
}
inline void PutLittle16(Bytes& out, unsigned v) { Put(out, {int(v & 0xFF), int(v >> 8 & 0xFF)}); }
inline void PutLittle32(Bytes& out, std::uint32_t v) { PutLittle16(out, v & 0xFFFF), PutLittle16(out, v >> 16); }

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PngChunk(Bytes& out, const char* type, const Bytes& body) {
  PutBig32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A PNG of width x height 8-bit pixels of `channels` (1 grey, 3 RGB) from pixel(x, y, channel),
// written row by row with libpng at zlib level `level`, so that no picture is held whole.
template <typename Pixel>
Bytes PngOfRows(std::uint32_t width, std::uint32_t height, int channels, int level, Pixel pixel) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * channels);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
          auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
          bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, width, height, 8, channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) row[static_cast<std::size_t>(x) * channels + c] = pixel(x, y, c);
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  } else {
    out.clear();
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGB PNG of blocky colour with scattered noise (about 270 pixels' bytes to one byte of
// file, as a photograph's flat areas compress) whose last rows are missing: the file ends a
// fifth of the way before the end of its image data, without its last chunks.
inline Bytes PngWithoutItsLastRows(std::uint32_t width, std::uint32_t height) {
  Bytes png = PngOfRows(width, height, 3, 6, [](std::uint32_t x, std::uint32_t y, int c) {
    const std::uint32_t hash = (x * 2654435761u) ^ (y * 40503u) ^ (static_cast<std::uint32_t>(c) * 97u);
    if (hash % 4093 == 0) return static_cast<std::uint8_t>(hash >> 24);
    return static_cast<std::uint8_t>((x / 64 * 37 + y / 64 * 11 + static_cast<std::uint32_t>(c) * 80) & 0xFF);
  });
  png.resize(png.size() * 4 / 5);
  return png;
}

// An icon whose directory lists `count` entries (at most 65535) that all point at `entry`, which
// follows the directory.
inline Bytes IconListing(const Bytes& entry, unsigned count) {
  Bytes out;
  Put(out, {0, 0, 1, 0});
  PutLittle16(out, count);
  const std::uint32_t offset = 6 + 16 * count;
  for (unsigned i = 0; i < count; ++i) {
    Put(out, {0, 0, 0, 0});
    PutLittle16(out, 1), PutLittle16(out, 32);
    PutLittle32(out, static_cast<std::uint32_t>(entry.size())), PutLittle32(out, offset);
  }
  out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

// A JPEG frame header (SOF0 baseline, or SOF2 progressive) of width x height with three
// components sampled 4:2:0, after the start marker, one quantisation table and one DC and one
// AC Huffman table with a single one-bit code each.
inline Bytes JpegHeader(unsigned width, unsigned height, bool progressive) {
  Bytes out;
  Put(out, {0xFF, 0xD8});
  Put(out, {0xFF, 0xDB, 0x00, 0x43, 0x00});
  for (int i = 0; i < 64; ++i) out.push_back(1);
  Put(out, {0xFF, progressive ? 0xC2 : 0xC0, 0x00, 0x11, 0x08});
  PutBig16(out, height), PutBig16(out, width);
  Put(out, {3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
  for (int table : {0x00, 0x10}) {
    Put(out, {0xFF, 0xC4, 0x00, 0x14, table, 1});
    for (int i = 0; i < 15; ++i) out.push_back(0);
    out.push_back(0);
  }
  return out;
}

// A baseline JPEG of width x height with a header and one scan of 64 zero bytes: the pixels of
// the whole picture claimed by a few hundred bytes.
inline Bytes JpegHeaderOnly(unsigned width, unsigned height) {
  Bytes out = JpegHeader(width, height, false);
  Put(out, {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
  out.insert(out.end(), 64, 0);
  Put(out, {0xFF, 0xD9});
  return out;
}

// A progressive JPEG of width x height whose `scans` scans are the same DC scan of all three
// components, each with a few bytes of data: every scan a pass over the whole picture's blocks.
inline Bytes JpegOfManyScans(unsigned width, unsigned height, int scans) {
  Bytes out = JpegHeader(width, height, true);
  for (int i = 0; i < scans; ++i) {
    Put(out, {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0});
    out.insert(out.end(), 84, 0);
  }
  Put(out, {0xFF, 0xD9});
  return out;
}

}  // namespace hostile
