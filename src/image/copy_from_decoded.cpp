// CRasterImage::CopyFromDecoded: the decoded picture into a new bottom-up DIB section.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/raster_image.h"
#include "platform/codec/codec.h"

namespace {

// 5-6-5 masks: a 16-bit BI_RGB section means 5-5-5, so 5-6-5 rows need a section that says so.
constexpr std::uint32_t kMasks565[3] = {0xF800, 0x07E0, 0x001F};

// Reverses the order of `count` rows of `row_bytes` each, in place.
void FlipRows(std::uint8_t* rows, std::size_t row_bytes, int count) {
  std::unique_ptr<std::uint8_t[]> spare(new std::uint8_t[row_bytes]);
  for (int top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = rows + static_cast<std::size_t>(top) * row_bytes;
    std::uint8_t* b = rows + static_cast<std::size_t>(bottom) * row_bytes;
    std::memcpy(spare.get(), a, row_bytes);
    std::memcpy(a, b, row_bytes);
    std::memcpy(b, spare.get(), row_bytes);
  }
}

}  // namespace

HRESULT CRasterImage::CopyFromDecoded(codec::Bitmap& decoded) {
  const codec::PixelFormat source = decoded.Format();

  // A format the section can hold as it is keeps its layout; the rest become 32-bit RGB, and
  // anything with alpha 32-bit straight ARGB (the alpha test comes second and wins).
  int bits = 32;
  codec::PixelFormat destination = codec::kPixelFormat32bppRGB;
  bool alpha = false;
  if (source & codec::kPixelFormatGDI) {
    bits = codec::GetPixelFormatSize(source);
    destination = source;
  }
  if (source & codec::kPixelFormatAlpha) {
    bits = 32;
    destination = codec::kPixelFormat32bppARGB;
    alpha = true;
  }

  const int height = decoded.Height();
  const int width = decoded.Width();

  // Everything below may fail after the section exists; the object then returns to this state.
  const SectionState kept = KeepSection();
  auto undo = [&]() { return RestoreSection(kept); };

  const bool is565 = destination == codec::kPixelFormat16bppRGB565;
  const std::uint32_t compression = is565 ? gdi::BI_BITFIELDS : gdi::BI_RGB;
  const std::uint32_t* masks = is565 ? kMasks565 : nullptr;

  // When the rows can stay as they are and the decoded picture owns them in whole 32-bit words,
  // the section takes them over instead of a copy: a large photograph is then held once, not
  // twice, while it loads. Rows decoded top row first are turned over, since the section is
  // bottom-up; rows decoded bottom-up already (a negative stride) are taken as they lie.
  bool adopted = false;
  const std::int64_t section_row = (static_cast<std::int64_t>(width) * bits + 31) / 32 * 4;
  const bool top_down = decoded.Stride() == section_row;
  if (destination == source && (top_down || decoded.Stride() == -section_row)) {
    std::unique_ptr<std::uint8_t[]> pixels = decoded.TakePixels();
    if (pixels) {
      if (top_down) FlipRows(pixels.get(), static_cast<std::size_t>(section_row), height);
      if (!AdoptDib(std::move(pixels), width, height, bits, compression, masks, alpha ? 1u : 0u)) return E_FAIL;
      adopted = true;
    }
  }
  if (!adopted && !CreateDib(width, height, bits, compression, masks, alpha ? 1u : 0u)) return E_FAIL;

  if (codec::IsIndexedPixelFormat(source)) {
    // The palette's alpha is dropped; entries past its count stay black as CreateDib left them.
    const codec::ColorPalette& palette = decoded.Palette();
    const unsigned count = std::min<unsigned>(palette.Count, 256);
    std::array<gdi::RGBQUAD, 256> table{};
    for (unsigned i = 0; i < count; ++i) {
      const std::uint32_t argb = palette.Entries[i];
      table[i].rgbBlue = static_cast<std::uint8_t>(argb);
      table[i].rgbGreen = static_cast<std::uint8_t>(argb >> 8);
      table[i].rgbRed = static_cast<std::uint8_t>(argb >> 16);
      table[i].rgbReserved = 0;
    }
    if (count > 0) SetColorTable(0, count, table.data());
  }

  if (adopted) {
    // The rows are in place already.
  } else if (destination == source) {
    // Plain row copies: the first locked row (the top of the picture) goes to the section's top
    // row, which lies last in memory. The section's rows may be longer (whole 32-bit words).
    codec::Rect rect{0, 0, Width, Height};
    codec::BitmapData data;
    if (codec::BitmapLockBits(decoded, &rect, codec::kImageLockModeRead, source, &data) != codec::Status::Ok ||
        data.Scan0 == nullptr)
      return undo();
    const std::size_t row_bytes =
        static_cast<std::size_t>(codec::RowBytes(static_cast<std::uint32_t>(Width), source));
    if (row_bytes > static_cast<std::size_t>(std::abs(Pitch)) ||
        row_bytes > static_cast<std::size_t>(std::abs(data.Stride))) {
      codec::BitmapUnlockBits(decoded, &data);
      return undo();
    }
    const std::uint8_t* scan0 = static_cast<const std::uint8_t*>(data.Scan0);
    for (int y = 0; y < Height; ++y) {
      std::memcpy(Bits + static_cast<std::ptrdiff_t>(y) * Pitch, scan0 + static_cast<std::ptrdiff_t>(y) * data.Stride,
                  row_bytes);
    }
    codec::BitmapUnlockBits(decoded, &data);
  } else {
    // Conversion by drawing: a codec bitmap laid over the section's own pixels (top row first
    // through the negative pitch), with the decoded picture drawn onto it at (0, 0).
    std::unique_ptr<codec::Bitmap> target;
    if (codec::Bitmap::FromScan0(Width, Height, Pitch, destination, Bits, &target) != codec::Status::Ok || !target)
      return undo();
    std::unique_ptr<codec::Graphics> graphics;
    if (codec::Graphics::FromImage(target.get(), &graphics) != codec::Status::Ok || !graphics) return undo();
    if (graphics->DrawImage(decoded, 0, 0) != codec::Status::Ok) return undo();
  }
  Bitmap->Touch();
  return S_OK;
}
