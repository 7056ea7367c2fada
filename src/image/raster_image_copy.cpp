// CRasterImage::LoadCopyOf: a second, independent section holding the same picture.
#include <cstring>
#include <memory>
#include <new>

#include "image/raster_image.h"

HRESULT CRasterImage::LoadCopyOf(const CRasterImage& other) {
  if (&other == this || !other.Bitmap || !other.IsDibSection || other.Bitmap->Deleted()) return E_FAIL;
  const gdi::DibSection& source = *other.Bitmap;
  const std::size_t bytes = static_cast<std::size_t>(source.RowBytes()) * static_cast<std::size_t>(source.Height());

  // The rows as one block, in the source's memory order, for the new section to take over: both
  // lay their rows out alike, and the copy is written once rather than zeroed first.
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[bytes]);
  if (!pixels) return E_OUTOFMEMORY;
  std::memcpy(pixels.get(), source.Bits(), bytes);

  const gdi::HBITMAP old_bitmap = Bitmap;
  std::uint8_t* const old_bits = Bits;
  const int old_width = Width, old_height = Height, old_pitch = Pitch, old_bpp = BitsPerPixel;
  const bool old_is_dib = IsDibSection, old_alpha = HasAlphaChannel;
  const int old_transparent = TransparentIndex;
  const int signed_height = source.TopDown() ? -source.Height() : source.Height();
  if (!AdoptDib(std::move(pixels), source.Width(), signed_height, source.BitCount(), source.Compression(),
                source.Masks(), other.HasAlphaChannel ? 1u : 0u))
    return E_FAIL;
  if (Bitmap->RowBytes() != source.RowBytes()) {
    // Cannot happen for sections made alike; refuse rather than read past the copied rows.
    const gdi::HBITMAP undone = std::move(Bitmap);
    Bitmap = old_bitmap;
    Bits = old_bits;
    Width = old_width;
    Height = old_height;
    Pitch = old_pitch;
    BitsPerPixel = old_bpp;
    IsDibSection = old_is_dib;
    HasAlphaChannel = old_alpha;
    TransparentIndex = old_transparent;
    gdi::DeleteObject(undone);
    return E_FAIL;
  }
  if (source.ColorCount() > 0) SetColorTable(0, static_cast<unsigned>(source.ColorCount()), source.ColorTable());
  TransparentIndex = other.TransparentIndex;
  Metadata = other.Metadata;
  return S_OK;
}
