// The codec bitmap over a DIB section, read from the section's description and colour table.
#include "image/section_bitmap.h"

#include "platform/codec/pixel_format.h"

namespace {

// Wraps a DIB section's own memory in a codec bitmap by translating GDI's description into a codec
// format, a top-row pointer and a signed stride. The bit count and, for bit-field sections, the
// masks choose the format; a layout with no match is refused before any bitmap is made. Indexed
// formats then get the section's colour table as their palette.
bool MasksAre(const std::uint32_t (&masks)[3], std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return masks[0] == r && masks[1] == g && masks[2] == b;
}

}  // namespace

codec::Status BitmapFromSection(const gdi::HBITMAP& section, std::unique_ptr<codec::Bitmap>* out) {
  // Clearing the result first means that every failure below leaves the caller with null.
  out->reset();
  gdi::DIBSECTION description;
  if (!section || gdi::GetObject(section, sizeof description, &description) != static_cast<int>(sizeof description))
    return codec::Status::InvalidParameter;
  const gdi::BITMAPINFOHEADER& header = description.dsBmih;
  const bool bitfields = header.biCompression == gdi::BI_BITFIELDS;

  codec::PixelFormat format = codec::kPixelFormatUndefined;
  switch (header.biBitCount) {
    case 1: format = codec::kPixelFormat1bppIndexed; break;
    case 4: format = codec::kPixelFormat4bppIndexed; break;
    case 8: format = codec::kPixelFormat8bppIndexed; break;
    case 16:
      // Masks count only under BI_BITFIELDS; without it 16 bpp is 5-5-5. Masks that match neither
      // layout leave the format undefined, which is refused after the switch.
      if (!bitfields || MasksAre(description.dsBitfields, 0x7C00, 0x03E0, 0x001F)) format = codec::kPixelFormat16bppRGB555;
      else if (MasksAre(description.dsBitfields, 0xF800, 0x07E0, 0x001F)) format = codec::kPixelFormat16bppRGB565;
      break;
    case 24: format = codec::kPixelFormat24bppRGB; break;
    case 32:
      if (!bitfields || MasksAre(description.dsBitfields, 0xFF0000, 0xFF00, 0xFF)) format = codec::kPixelFormat32bppRGB;
      break;
    default: break;
  }
  if (format == codec::kPixelFormatUndefined) return codec::Status::InvalidParameter;

  const int width = description.dsBm.bmWidth;
  const int height = description.dsBm.bmHeight;
  const int row_bytes = description.dsBm.bmWidthBytes;
  std::uint8_t* lowest = static_cast<std::uint8_t*>(description.dsBm.bmBits);
  // A bottom-up section keeps its top row last in memory; the codec bitmap starts at the top.
  const bool bottom_up = header.biHeight > 0;
  // For 3 rows of 16 bytes stored bottom-up, top is lowest + 32 and the stride is -16, so stepping
  // down the picture walks back through memory.
  std::uint8_t* top = bottom_up ? lowest + static_cast<std::ptrdiff_t>(height - 1) * row_bytes : lowest;
  const int stride = bottom_up ? -row_bytes : row_bytes;

  std::unique_ptr<codec::Bitmap> bitmap;
  const codec::Status status = codec::Bitmap::FromScan0(width, height, stride, format, top, &bitmap);
  if (status != codec::Status::Ok) return status;
  if (codec::IsIndexedPixelFormat(format)) {
    codec::ColorPalette palette;
    palette.Count = static_cast<std::uint32_t>(section->ColorCount());
    const gdi::RGBQUAD* table = section->ColorTable();
    // The second bound keeps the writes inside the fixed palette array if the section reports more
    // colours than it holds.
    for (std::uint32_t i = 0; i < palette.Count && i < palette.Entries.size(); ++i) {
      // The alpha byte is forced to 0xFF, so red 0x12, green 0x34, blue 0x56 becomes 0xFF123456.
      palette.Entries[i] = 0xFF000000u | (std::uint32_t{table[i].rgbRed} << 16) |
                           (std::uint32_t{table[i].rgbGreen} << 8) | table[i].rgbBlue;
    }
    bitmap->SetPalette(palette);
  }
  *out = std::move(bitmap);
  return codec::Status::Ok;
}
