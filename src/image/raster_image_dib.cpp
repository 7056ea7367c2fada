// CRasterImage's DIB section: creation, geometry, colour table and the device context it
// borrows from DcCache.
#include <cstdlib>
#include <cstring>
#include <new>

#include "image/dc_cache.h"
#include "image/raster_image.h"

namespace {

// Creates the image's DIB section, derives size, row step and top-row pointer from what GDI
// reports about it, and lends out a device context with the section selected. CreateDib goes
// through AdoptDib, which makes the section and then has RefreshGeometry fill the members.
// KeepSection and RestoreSection bracket a replacement that may have to be undone. SetColorTable
// borrows the context through AcquireDC and ReturnDC, which share one counted context.
constexpr int kTopDown = 1;
constexpr int kBottomUp = 2;

}  // namespace

namespace {

// The header and a zeroed colour area (every colour-table entry black), with the masks.
std::unique_ptr<gdi::BITMAPINFO> SectionInfo(int width, int height, int bits_per_pixel,
                                             std::uint32_t compression, const std::uint32_t* masks) {
  std::unique_ptr<gdi::BITMAPINFO> info(new (std::nothrow) gdi::BITMAPINFO{});
  if (!info) return nullptr;
  gdi::BITMAPINFOHEADER& header = info->bmiHeader;
  header.biSize = sizeof(gdi::BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<std::uint16_t>(bits_per_pixel);
  header.biCompression = compression;
  // BI_BITFIELDS expects the three masks where a palette would start, so they are written only
  // above 8 bpp, where no palette needs that space.
  if (bits_per_pixel > 8 && compression == gdi::BI_BITFIELDS && masks != nullptr)
    std::memcpy(static_cast<void*>(info->bmiColors), masks, 3 * sizeof(std::uint32_t));
  return info;
}

}  // namespace

bool CRasterImage::CreateDib(int width, int height, int bits_per_pixel, std::uint32_t compression,
                             const std::uint32_t* masks, std::uint32_t flags) {
  return AdoptDib(nullptr, width, height, bits_per_pixel, compression, masks, flags);
}

bool CRasterImage::AdoptDib(std::unique_ptr<std::uint8_t[]> pixels, int width, int height, int bits_per_pixel,
                            std::uint32_t compression, const std::uint32_t* masks, std::uint32_t flags) {
  const std::unique_ptr<gdi::BITMAPINFO> info = SectionInfo(width, height, bits_per_pixel, compression, masks);
  if (!info) return false;
  void* bits = nullptr;
  // Failing here or earlier returns before any member changes, so the image keeps its previous
  // section.
  gdi::HBITMAP section = pixels ? gdi::CreateDIBSectionOver(info.get(), std::move(pixels), &bits)
                                : gdi::CreateDIBSection(nullptr, info.get(), gdi::DIB_RGB_COLORS, &bits);
  if (!section) return false;
  Bitmap = std::move(section);
  Bits = static_cast<std::uint8_t*>(bits);
  // The sign must be passed on from here because RefreshGeometry keeps only the absolute height.
  RefreshGeometry(height < 0 ? kTopDown : kBottomUp);
  // This has to follow RefreshGeometry, which resets HasAlphaChannel to false.
  if (flags & 1) {
    HasAlphaChannel = true;
    Bitmap->SetAlphaInUse(true);
  }
  return true;
}

void CRasterImage::RefreshGeometry(int orientation) {
  gdi::DIBSECTION section;
  if (gdi::GetObject(Bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return;
  BitsPerPixel = section.dsBmih.biBitCount;
  Width = section.dsBmih.biWidth;
  Height = std::abs(section.dsBmih.biHeight);
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bpp are 120 bits, giving (151 / 32) * 4
  // = 16 bytes.
  Pitch = ((BitsPerPixel * Width + 31) / 32) * 4;
  Bits = static_cast<std::uint8_t*>(section.dsBm.bmBits);
  IsDibSection = true;
  HasAlphaChannel = false;
  TransparentIndex = -1;
  // With Height 3 and Pitch 16, Bits moves up 32 bytes and Pitch becomes -16, so Bits + y * Pitch
  // finds row y in either orientation.
  if (orientation == kBottomUp) {
    // The top row of a bottom-up section is the last in memory; rows below it lie lower.
    Bits += static_cast<std::ptrdiff_t>(Height - 1) * Pitch;
    Pitch = -Pitch;
  }
}

CRasterImage::SectionState CRasterImage::KeepSection() const {
  return SectionState{Bitmap, Bits, Width, Height, Pitch, BitsPerPixel, IsDibSection, HasAlphaChannel, TransparentIndex};
}

HRESULT CRasterImage::RestoreSection(const SectionState& kept) {
  // The newer section is moved aside so that it can be deleted once the kept one is back in place.
  const gdi::HBITMAP made = std::move(Bitmap);
  Bitmap = kept.Bitmap;
  Bits = kept.Bits;
  Width = kept.Width;
  Height = kept.Height;
  Pitch = kept.Pitch;
  BitsPerPixel = kept.BitsPerPixel;
  IsDibSection = kept.IsDibSection;
  HasAlphaChannel = kept.HasAlphaChannel;
  TransparentIndex = kept.TransparentIndex;
  gdi::DeleteObject(made);
  // The result is a failure code so that a caller can undo and report in one return statement.
  return E_FAIL;
}

void CRasterImage::SetColorTable(unsigned first, unsigned count, const gdi::RGBQUAD* colors) {
  if (gdi::Dc* dc = AcquireDC()) {
    dc->SetDIBColorTable(first, count, colors);
    ReturnDC();
  }
}

gdi::Dc* CRasterImage::AcquireDC() {
  // Only the first of nested calls takes a context and selects the section; later ones just raise
  // the count.
  if (!Dc) {
    std::unique_ptr<gdi::Dc> dc = DcCache::Take();
    if (!dc) return nullptr;
    PreviousBitmap = dc->SelectObject(Bitmap);
    Dc = std::move(dc);
  }
  ++DcRefCount;
  return Dc.get();
}

void CRasterImage::ReturnDC() {
  if (DcRefCount <= 0 || !Dc) return;
  if (--DcRefCount > 0) return;
  // The earlier bitmap is selected back before the context returns to the cache, so the cached
  // context does not hold this section.
  Dc->SelectObject(PreviousBitmap);
  PreviousBitmap.reset();
  DcCache::Give(std::move(Dc));
}
