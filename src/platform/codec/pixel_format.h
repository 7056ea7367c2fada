// Pixel-format codes of decoded bitmaps, in the codec platform's bit layout.
//
// Bits 0-7 are an index, bits 8-15 the bits per pixel; the flag bits say what the pixels hold.
// Byte order in memory is little-endian throughout: 24-bit RGB is B, G, R; 32-bit (P)ARGB is
// B, G, R, A; 48-bit RGB is B, G, R as 16-bit words; 64-bit (P)ARGB is B, G, R, A as 16-bit words;
// 16-bit grey is one 16-bit word. Indexed rows pack pixels from the most significant bit down.
#pragma once

#include <cstdint>

namespace codec {

using PixelFormat = std::uint32_t;

inline constexpr PixelFormat kPixelFormatIndexed = 0x00010000;   // pixels are palette indexes
inline constexpr PixelFormat kPixelFormatGDI = 0x00020000;       // a layout GDI can hold as-is
inline constexpr PixelFormat kPixelFormatAlpha = 0x00040000;     // an alpha channel
inline constexpr PixelFormat kPixelFormatPAlpha = 0x00080000;    // colours premultiplied by alpha
inline constexpr PixelFormat kPixelFormatExtended = 0x00100000;  // 16 bits per channel
inline constexpr PixelFormat kPixelFormatCanonical = 0x00200000;

inline constexpr PixelFormat kPixelFormatUndefined = 0;
inline constexpr PixelFormat kPixelFormat1bppIndexed = 0x00030101;
inline constexpr PixelFormat kPixelFormat4bppIndexed = 0x00030402;
inline constexpr PixelFormat kPixelFormat8bppIndexed = 0x00030803;
inline constexpr PixelFormat kPixelFormat16bppGrayScale = 0x00101004;
inline constexpr PixelFormat kPixelFormat16bppRGB555 = 0x00021005;
inline constexpr PixelFormat kPixelFormat16bppRGB565 = 0x00021006;
inline constexpr PixelFormat kPixelFormat16bppARGB1555 = 0x00061007;
inline constexpr PixelFormat kPixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat kPixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat kPixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat kPixelFormat32bppPARGB = 0x000E200B;
inline constexpr PixelFormat kPixelFormat48bppRGB = 0x0010300C;
inline constexpr PixelFormat kPixelFormat64bppARGB = 0x0034400D;
inline constexpr PixelFormat kPixelFormat64bppPARGB = 0x001C400E;

// Bits per pixel of a format (bits 8-15).
constexpr int GetPixelFormatSize(PixelFormat format) { return static_cast<int>((format >> 8) & 0xFF); }
constexpr bool IsIndexedPixelFormat(PixelFormat format) { return (format & kPixelFormatIndexed) != 0; }
constexpr bool IsAlphaPixelFormat(PixelFormat format) { return (format & kPixelFormatAlpha) != 0; }

// Bytes of one row of `width` pixels, whole bytes, no padding.
constexpr std::uint64_t RowBytes(std::uint32_t width, PixelFormat format) {
  return (static_cast<std::uint64_t>(width) * GetPixelFormatSize(format) + 7) / 8;
}

}  // namespace codec
