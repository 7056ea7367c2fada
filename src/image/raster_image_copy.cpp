// CRasterImage::LoadCopyOf: a second, independent section holding the same picture, or a part of
// it; LoadInkLayerOf: one that copies the picture in only where text is drawn on it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/raster_image.h"
#include "platform/gdi/ink_layer.h"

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

HRESULT CRasterImage::LoadCopyOf(const CRasterImage& other, const gdi::RECT& area) {
  if (&other == this || !other.Bitmap || !other.IsDibSection || other.Bitmap->Deleted()) return E_FAIL;
  const gdi::DibSection& source = *other.Bitmap;
  const int bits = source.BitCount();
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, source.Width()), bottom = std::min(area.bottom, source.Height());
  if (bits < 8 || right <= left || bottom <= top) return E_FAIL;
  const int width = right - left, height = bottom - top;
  const std::size_t bytes_per_pixel = static_cast<std::size_t>(bits / 8);
  const std::size_t used = static_cast<std::size_t>(width) * bytes_per_pixel;
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  const std::size_t source_row = static_cast<std::size_t>(source.RowBytes());

  // Row r of the part (r = 0 at its top) in the memory order of both sections: the first in
  // memory of a top-down one, the last of a bottom-up one.
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[row_bytes * static_cast<std::size_t>(height)]);
  if (!pixels) return E_OUTOFMEMORY;
  const bool top_down = source.TopDown();
  for (int r = 0; r < height; ++r) {
    const int from = top_down ? top + r : source.Height() - 1 - (top + r);
    const int to = top_down ? r : height - 1 - r;
    std::uint8_t* row = pixels.get() + static_cast<std::size_t>(to) * row_bytes;
    std::memcpy(row, source.Bits() + static_cast<std::size_t>(from) * source_row + static_cast<std::size_t>(left) * bytes_per_pixel,
                used);
    std::memset(row + used, 0, row_bytes - used);
  }

  const SectionState kept = KeepSection();
  if (!AdoptDib(std::move(pixels), width, top_down ? -height : height, bits, source.Compression(), source.Masks(),
                other.HasAlphaChannel ? 1u : 0u))
    return E_FAIL;
  if (static_cast<std::size_t>(Bitmap->RowBytes()) != row_bytes) return RestoreSection(kept);
  if (source.ColorCount() > 0) SetColorTable(0, static_cast<unsigned>(source.ColorCount()), source.ColorTable());
  TransparentIndex = other.TransparentIndex;
  Metadata = other.Metadata;
  return S_OK;
}

HRESULT CRasterImage::LoadInkLayerOf(const CRasterImage& other) {
  if (&other == this || !other.Bitmap || !other.IsDibSection || other.Bitmap->Deleted()) return E_FAIL;
  const gdi::DibSection& source = *other.Bitmap;
  if (!gdi::InkLayerFits(source)) return LoadCopyOf(other);
  const std::size_t bytes = static_cast<std::size_t>(source.RowBytes()) * static_cast<std::size_t>(source.Height());
  // Left unwritten: the layer copies each block in before it is first drawn on.
  std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[bytes]);
  if (!pixels) return E_OUTOFMEMORY;

  const SectionState kept = KeepSection();
  const int signed_height = source.TopDown() ? -source.Height() : source.Height();
  if (!AdoptDib(std::move(pixels), source.Width(), signed_height, source.BitCount(), source.Compression(),
                source.Masks(), other.HasAlphaChannel ? 1u : 0u))
    return E_FAIL;
  if (!gdi::AttachInkLayer(*Bitmap, other.Bitmap)) {
    RestoreSection(kept);
    return LoadCopyOf(other);
  }
  TransparentIndex = other.TransparentIndex;
  Metadata = other.Metadata;
  return S_OK;
}
