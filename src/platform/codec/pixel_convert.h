// Pixel conversion inside the codec layer: every pixel format of pixel_format.h read into
// straight 8-bit ARGB, and straight ARGB written into the four formats a drawing surface or a
// converted lock can have. Internal to the codec layer.
//
// 16-bit channels map to 8 bits with rounding, (v * 255 + 32767) / 65535, so 0 and 65535 stay
// black and full and every 8-bit value v * 257 comes back as v. Premultiplied sources are
// un-premultiplied with rounding, c * 255 / a to the nearest value and at most 255; a pixel with
// alpha 0 becomes 0x00000000.
#pragma once

#include <cstdint>

#include "platform/codec/bitmap.h"
#include "platform/codec/pixel_format.h"

namespace codec {

// True for the formats of pixel_format.h that hold pixels (not Undefined, not a flag mix).
bool IsKnownPixelFormat(PixelFormat format);

// True for the formats a drawing surface or a converted lock can be in: 24-bit RGB, 32-bit RGB,
// 32-bit ARGB, 32-bit PARGB.
bool IsWritablePixelFormat(PixelFormat format);

// Reads `count` pixels from x = `x0` of row `y` of `source` as straight ARGB (0xAARRGGBB).
// Formats without alpha give alpha 0xFF; indexed formats look up the palette (an index past the
// palette's Count gives opaque black; the entries' alpha counts only when the palette's Flags
// have kHasAlpha). `x0 + count` must not pass the bitmap's width.
void ReadRowArgb(const Bitmap& source, int y, int x0, int count, std::uint32_t* out);

// Writes `count` straight ARGB pixels into `row` in `format` (one of IsWritablePixelFormat).
// 32-bit RGB gets 0xFF in its fourth byte; 24-bit RGB drops alpha.
void WriteRowArgb(const std::uint32_t* argb, int count, PixelFormat format, std::uint8_t* row);

// Reads `count` pixels of `row` in `format` (one of IsWritablePixelFormat) as straight ARGB.
void ReadWritableRowArgb(const std::uint8_t* row, int count, PixelFormat format, std::uint32_t* out);

// 16-bit channel value to 8 bits, rounded.
constexpr std::uint32_t Channel16To8(std::uint32_t v) { return (v * 255u + 32767u) / 65535u; }

// Straight colour from a premultiplied one, rounded and clamped to `max` (255 or 65535).
constexpr std::uint32_t Unpremultiply(std::uint32_t c, std::uint32_t a, std::uint32_t max) {
  if (a == 0) return 0;
  const std::uint64_t v = (static_cast<std::uint64_t>(c) * max + a / 2) / a;
  return v > max ? max : static_cast<std::uint32_t>(v);
}

// Premultiplied 8-bit colour from a straight one, rounded.
constexpr std::uint32_t Premultiply(std::uint32_t c, std::uint32_t a) { return (c * a + 127u) / 255u; }

}  // namespace codec
