// The plain records and constants of the drawing layer, laid out after their GDI namesakes.
#pragma once

#include <cstdint>

namespace gdi {

using COLORREF = std::uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(COLORREF c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(COLORREF c) { return static_cast<std::uint8_t>(c >> 16); }

struct POINT { std::int32_t x = 0, y = 0; };
struct SIZE { std::int32_t cx = 0, cy = 0; };
struct RECT { std::int32_t left = 0, top = 0, right = 0, bottom = 0; };

struct RGBQUAD {
  std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_BITFIELDS = 3;
inline constexpr unsigned DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // > 0 bottom-up, < 0 top-down
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = BI_RGB;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The header followed by room for 256 colour-table entries, or for three bit-field masks
// (the masks are read from the first 12 bytes of bmiColors when biCompression is BI_BITFIELDS).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

struct BITMAP {
  std::int32_t bmType = 0;
  std::int32_t bmWidth = 0;
  std::int32_t bmHeight = 0;      // always positive
  std::int32_t bmWidthBytes = 0;  // bytes per row, a multiple of 4
  std::uint16_t bmPlanes = 1;
  std::uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;         // lowest address of the pixels
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;        // biHeight with its sign as created
  std::uint32_t dsBitfields[3] = {};
  void* dshSection = nullptr;
  std::uint32_t dsOffset = 0;
};

inline constexpr int LF_FACESIZE = 32;
inline constexpr std::int32_t FW_DONTCARE = 0;
inline constexpr std::int32_t FW_NORMAL = 400;
inline constexpr std::int32_t FW_BOLD = 700;
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t GB2312_CHARSET = 134;

// A font description. lfFaceName is a narrow, NUL-terminated name in the locale's character set.
struct LOGFONT {
  std::int32_t lfHeight = 0;       // < 0: character height in pixels; > 0: cell height; 0: default
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;   // tenths of a degree, counterclockwise as the image is seen
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

// Pictora's own addition to text output, a state of the device context like the text colour:
// what TextOut does to the glyphs' coverage before painting it, in pixels. `Outline` grows every
// glyph outward by that width all round (FreeType's stroker with round joins; underline and
// strike-out bars grow alike), so drawn under the plain text it gives an outline of that width;
// `Blur` then spreads the coverage by a Gaussian of standard deviation Blur / 2 reaching Blur
// pixels each way, as a soft shadow needs. Both 0 (the default): the glyphs as they are. Values
// are held to 0..kMaxTextEffect.
struct TextEffect {
  std::int32_t Outline = 0;
  std::int32_t Blur = 0;
  bool operator==(const TextEffect&) const = default;
};
inline constexpr std::int32_t kMaxTextEffect = 500;

struct XFORM {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

inline constexpr std::uint8_t AC_SRC_OVER = 0;
inline constexpr std::uint8_t AC_SRC_ALPHA = 1;

struct BLENDFUNCTION {
  std::uint8_t BlendOp = AC_SRC_OVER;
  std::uint8_t BlendFlags = 0;
  std::uint8_t SourceConstantAlpha = 255;
  std::uint8_t AlphaFormat = 0;  // 0, or AC_SRC_ALPHA: the source's fourth byte is straight alpha
};

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;

}  // namespace gdi
