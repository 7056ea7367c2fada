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

  const SectionState kept = KeepSection();
  const int signed_height = source.TopDown() ? -source.Height() : source.Height();
  if (!AdoptDib(std::move(pixels), source.Width(), signed_height, source.BitCount(), source.Compression(),
                source.Masks(), other.HasAlphaChannel ? 1u : 0u))
    return E_FAIL;
  // Cannot happen for sections made alike; refuse rather than read past the copied rows.
  if (Bitmap->RowBytes() != source.RowBytes()) return RestoreSection(kept);
  if (source.ColorCount() > 0) SetColorTable(0, static_cast<unsigned>(source.ColorCount()), source.ColorTable());
  TransparentIndex = other.TransparentIndex;
  Metadata = other.Metadata;
  return S_OK;
}
