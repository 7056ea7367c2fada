/*
 * Turns rows of pixels from a bitmap's own format into straight ARGB, one 32-bit value per pixel,
 * and back into the formats that can be written. ReadRowArgb is the way in for a whole bitmap: it
 * finds the row, then unpacks palette indexes through ReadIndexed, decodes 16-, 48- and 64-bit
 * pixels itself and passes 24- and 32-bit ones to ReadWritableRowArgb. That function and
 * WriteRowArgb work on plain row memory and need no Bitmap. Nothing is kept between calls, and an
 * unsupported format is not reported as an error.
 */
#include "platform/codec/pixel_convert.h"

#include <cstring>

namespace codec {
namespace {

// Joins the two bytes by hand, low byte first, so the result depends neither on the alignment of p
// nor on the byte order of the processor.
std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Nothing is masked here: an argument above 255 would spill into the channel above it, so callers
// scale to 8 bits first.
constexpr std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// An n-bit channel value scaled to 8 bits with rounding, so full stays full.
constexpr std::uint32_t Scale5(std::uint32_t v) { return (v * 255 + 15) / 31; }
// The added 31 is half the divisor rounded down: 32 gives (8160 + 31) / 63 = 130, where plain
// division would give 129.
constexpr std::uint32_t Scale6(std::uint32_t v) { return (v * 255 + 31) / 63; }

void ReadIndexed(const Bitmap& source, const std::uint8_t* row, int bits, int x0, int count, std::uint32_t* out) {
  const ColorPalette& palette = source.Palette();
  const int per_byte = 8 / bits;
  const std::uint32_t mask = (1u << bits) - 1;
  // A palette's alpha counts only when the palette says it has alpha.
  const std::uint32_t opaque = (palette.Flags & ColorPalette::kHasAlpha) ? 0 : 0xFF000000u;
  for (int i = 0; i < count; ++i) {
    const int x = x0 + i;
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 5 is in byte 2 with shift 8 - 4
    // * 2 = 0, the low half; at 1 bit, x = 10 is in byte 1 with shift 8 - 3 = 5.
    const int shift = 8 - bits * (x % per_byte + 1);
    const std::uint32_t index = (row[x / per_byte] >> shift) & mask;
    out[i] = index < palette.Count ? (palette.Entries[index] | opaque) : 0xFF000000u;
  }
}

}  // namespace

// Compares whole codes, not flag bits. The list matches the cases of ReadRowArgb; a format added
// only here would pass this test and then read as zeros.
bool IsKnownPixelFormat(PixelFormat format) {
  switch (format) {
    case kPixelFormat1bppIndexed:
    case kPixelFormat4bppIndexed:
    case kPixelFormat8bppIndexed:
    case kPixelFormat16bppGrayScale:
    case kPixelFormat16bppRGB555:
    case kPixelFormat16bppRGB565:
    case kPixelFormat16bppARGB1555:
    case kPixelFormat24bppRGB:
    case kPixelFormat32bppRGB:
    case kPixelFormat32bppARGB:
    case kPixelFormat32bppPARGB:
    case kPixelFormat48bppRGB:
    case kPixelFormat64bppARGB:
    case kPixelFormat64bppPARGB:
      return true;
    default:
      return false;
  }
}

// Keep in step with the switches of ReadWritableRowArgb and WriteRowArgb, which handle exactly
// these four.
bool IsWritablePixelFormat(PixelFormat format) {
  return format == kPixelFormat24bppRGB || format == kPixelFormat32bppRGB || format == kPixelFormat32bppARGB ||
         format == kPixelFormat32bppPARGB;
}

void ReadRowArgb(const Bitmap& source, int y, int x0, int count, std::uint32_t* out) {
  const std::uint8_t* row = source.Row(y);
  switch (source.Format()) {
    case kPixelFormat1bppIndexed: ReadIndexed(source, row, 1, x0, count, out); return;
    case kPixelFormat4bppIndexed: ReadIndexed(source, row, 4, x0, count, out); return;
    case kPixelFormat8bppIndexed: ReadIndexed(source, row, 8, x0, count, out); return;
    case kPixelFormat16bppGrayScale:
      for (int i = 0; i < count; ++i) {
        const std::uint32_t g = Channel16To8(Word(row + 2 * (x0 + i)));
        out[i] = Pack(0xFF, g, g, g);
      }
      return;
    case kPixelFormat16bppRGB555:
    case kPixelFormat16bppARGB1555:
      for (int i = 0; i < count; ++i) {
        const std::uint32_t v = Word(row + 2 * (x0 + i));
        // The top bit is ignored for RGB555 and is the whole alpha for ARGB1555. 0x7C00 reads as
        // 0xFFFF0000 in the first and 0x00FF0000 in the second: a clear bit zeroes alpha but keeps
        // the colour.
        const std::uint32_t a = source.Format() == kPixelFormat16bppRGB555 || (v & 0x8000) ? 0xFF : 0;
        out[i] = Pack(a, Scale5((v >> 10) & 31), Scale5((v >> 5) & 31), Scale5(v & 31));
      }
      return;
    case kPixelFormat16bppRGB565:
      for (int i = 0; i < count; ++i) {
        const std::uint32_t v = Word(row + 2 * (x0 + i));
        out[i] = Pack(0xFF, Scale5((v >> 11) & 31), Scale6((v >> 5) & 63), Scale5(v & 31));
      }
      return;
    case kPixelFormat24bppRGB:
    case kPixelFormat32bppRGB:
    case kPixelFormat32bppARGB:
    case kPixelFormat32bppPARGB:
      // These formats use whole bytes per pixel, so the start is a plain byte offset: x0 = 10 at
      // 24 bits is 10 * 3 = 30.
      ReadWritableRowArgb(row + static_cast<std::ptrdiff_t>(x0) * (GetPixelFormatSize(source.Format()) / 8), count,
                          source.Format(), out);
      return;
    case kPixelFormat48bppRGB:
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + 6 * (x0 + i);
        out[i] = Pack(0xFF, Channel16To8(Word(p + 4)), Channel16To8(Word(p + 2)), Channel16To8(Word(p)));
      }
      return;
    case kPixelFormat64bppARGB:
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + 8 * (x0 + i);
        out[i] = Pack(Channel16To8(Word(p + 6)), Channel16To8(Word(p + 4)), Channel16To8(Word(p + 2)),
                      Channel16To8(Word(p)));
      }
      return;
    case kPixelFormat64bppPARGB:
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + 8 * (x0 + i);
        // Alpha stays at 16 bits until the colours are divided. With colour 100 and alpha 200, the
        // division gives 32768, which becomes 128; reduced to 8 bits first, the colour would
        // already be 0.
        const std::uint32_t a = Word(p + 6);
        // Un-premultiplied at 16 bits so that the colours of faint pixels keep their precision.
        out[i] = Pack(Channel16To8(a), Channel16To8(Unpremultiply(Word(p + 4), a, 65535)),
                      Channel16To8(Unpremultiply(Word(p + 2), a, 65535)),
                      Channel16To8(Unpremultiply(Word(p), a, 65535)));
      }
      return;
    default:
      // An unlisted format gives transparent black, which looks like real pixels, so a caller that
      // must tell them apart asks IsKnownPixelFormat first.
      std::memset(out, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
      return;
  }
}

// Expects row to point at the first wanted pixel already, and steps it by 3 or 4 bytes per pixel.
void ReadWritableRowArgb(const std::uint8_t* row, int count, PixelFormat format, std::uint32_t* out) {
  switch (format) {
    case kPixelFormat24bppRGB:
      for (int i = 0; i < count; ++i, row += 3) out[i] = Pack(0xFF, row[2], row[1], row[0]);
      return;
    case kPixelFormat32bppRGB:
      for (int i = 0; i < count; ++i, row += 4) out[i] = Pack(0xFF, row[2], row[1], row[0]);
      return;
    case kPixelFormat32bppARGB:
      for (int i = 0; i < count; ++i, row += 4) out[i] = Pack(row[3], row[2], row[1], row[0]);
      return;
    case kPixelFormat32bppPARGB:
      for (int i = 0; i < count; ++i, row += 4) {
        const std::uint32_t a = row[3];
        // Colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. A colour larger than its alpha is
        // clamped to 255, so it cannot spill into the next channel in Pack.
        out[i] = Pack(a, Unpremultiply(row[2], a, 255), Unpremultiply(row[1], a, 255), Unpremultiply(row[0], a, 255));
      }
      return;
    default:
      std::memset(out, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
      return;
  }
}

// Writes exactly 3 or 4 bytes per pixel and leaves any row padding alone. With another format it
// returns at the first pixel and row stays unchanged.
void WriteRowArgb(const std::uint32_t* argb, int count, PixelFormat format, std::uint8_t* row) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t v = argb[i];
    const std::uint32_t a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    switch (format) {
      case kPixelFormat24bppRGB:
        row[0] = static_cast<std::uint8_t>(b);
        row[1] = static_cast<std::uint8_t>(g);
        row[2] = static_cast<std::uint8_t>(r);
        row += 3;
        break;
      case kPixelFormat32bppRGB:
        row[0] = static_cast<std::uint8_t>(b);
        row[1] = static_cast<std::uint8_t>(g);
        row[2] = static_cast<std::uint8_t>(r);
        row[3] = 0xFF;
        row += 4;
        break;
      case kPixelFormat32bppARGB:
        row[0] = static_cast<std::uint8_t>(b);
        row[1] = static_cast<std::uint8_t>(g);
        row[2] = static_cast<std::uint8_t>(r);
        row[3] = static_cast<std::uint8_t>(a);
        row += 4;
        break;
      case kPixelFormat32bppPARGB:
        // Rounding to 8 bits loses detail: 200 at alpha 128 is stored as (25600 + 127) / 255 = 100
        // and reads back as 199. At alpha 0 the colour is stored as 0 and cannot be recovered.
        row[0] = static_cast<std::uint8_t>(Premultiply(b, a));
        row[1] = static_cast<std::uint8_t>(Premultiply(g, a));
        row[2] = static_cast<std::uint8_t>(Premultiply(r, a));
        row[3] = static_cast<std::uint8_t>(a);
        row += 4;
        break;
      default:
        return;
    }
  }
}

}  // namespace codec
