#include "platform/codec/orient_upright.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/codec/metadata_exif.h"
#include "platform/codec/metadata_xmp.h"
#include "platform/codec/pixel_format.h"

namespace codec {

namespace {

// Rotations read the source down its columns; square tiles keep both sides in the cache.
constexpr int kTile = 64;

unsigned GetPacked(const std::uint8_t* row, int x, int bits) {
  const int per_byte = 8 / bits;
  const int shift = 8 - bits * (x % per_byte + 1);
  return (row[x / per_byte] >> shift) & ((1u << bits) - 1);
}

void SetPacked(std::uint8_t* row, int x, int bits, unsigned value) {
  const int per_byte = 8 / bits;
  const int shift = 8 - bits * (x % per_byte + 1);
  const unsigned mask = ((1u << bits) - 1) << shift;
  std::uint8_t& byte = row[x / per_byte];
  byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
}

// The stored pixel that the upright picture shows at (x, y); `width` and `height` are the
// stored picture's.
void SourceOf(int orientation, int width, int height, int x, int y, int* sx, int* sy) {
  switch (orientation) {
    case 2: *sx = width - 1 - x; *sy = y; break;
    case 3: *sx = width - 1 - x; *sy = height - 1 - y; break;
    case 4: *sx = x; *sy = height - 1 - y; break;
    case 5: *sx = y; *sy = x; break;
    case 6: *sx = y; *sy = height - 1 - x; break;
    case 7: *sx = width - 1 - y; *sy = height - 1 - x; break;
    default: *sx = width - 1 - y; *sy = x; break;  // 8
  }
}

// Swaps pixel x of row `a` with pixel width-1-x of row `b` for every x (a == b mirrors one row,
// stopping at its middle), pixels of N bytes.
template <std::size_t N>
void SwapMirrored(std::uint8_t* a, std::uint8_t* b, int width) {
  const int count = a == b ? width / 2 : width;
  std::uint8_t spare[N];
  for (int x = 0; x < count; ++x) {
    std::uint8_t* p = a + static_cast<std::size_t>(x) * N;
    std::uint8_t* q = b + static_cast<std::size_t>(width - 1 - x) * N;
    std::memcpy(spare, p, N);
    std::memcpy(p, q, N);
    std::memcpy(q, spare, N);
  }
}

void SwapMirrored(std::uint8_t* a, std::uint8_t* b, int width, int bytes) {
  switch (bytes) {
    case 1: SwapMirrored<1>(a, b, width); break;
    case 2: SwapMirrored<2>(a, b, width); break;
    case 3: SwapMirrored<3>(a, b, width); break;
    case 4: SwapMirrored<4>(a, b, width); break;
    case 6: SwapMirrored<6>(a, b, width); break;
    default: SwapMirrored<8>(a, b, width); break;
  }
}

// Mirrors every row of a packed (1- or 4-bit) picture left-right, in place.
void MirrorPackedRows(Bitmap& bitmap) {
  const int bits = GetPixelFormatSize(bitmap.Format());
  const int width = bitmap.Width();
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(RowBytes(static_cast<std::uint32_t>(width), bitmap.Format())));
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.Row(y);
    std::copy(row, row + copy.size(), copy.begin());
    for (int x = 0; x < width; ++x) SetPacked(row, x, bits, GetPacked(copy.data(), width - 1 - x, bits));
  }
}

// Reverses the order of the rows, in place, swapping them through a small buffer (block copies
// run several times faster than a byte-wise swap).
void FlipRows(Bitmap& bitmap) {
  constexpr std::size_t kChunk = 4096;
  std::uint8_t spare[kChunk];
  const std::size_t bytes = static_cast<std::size_t>(RowBytes(static_cast<std::uint32_t>(bitmap.Width()), bitmap.Format()));
  for (int top = 0, bottom = bitmap.Height() - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* a = bitmap.Row(top);
    std::uint8_t* b = bitmap.Row(bottom);
    for (std::size_t at = 0; at < bytes; at += kChunk) {
      const std::size_t n = std::min(kChunk, bytes - at);
      std::memcpy(spare, a + at, n);
      std::memcpy(a + at, b + at, n);
      std::memcpy(b + at, spare, n);
    }
  }
}

// Orientations 2-4 in place: 2 mirrors each row, 4 reverses the rows, 3 does both in one pass.
void TurnInPlace(Bitmap& bitmap, int orientation) {
  const int bits = GetPixelFormatSize(bitmap.Format());
  if (orientation == 4) {
    FlipRows(bitmap);
    return;
  }
  if (bits < 8) {
    MirrorPackedRows(bitmap);
    if (orientation == 3) FlipRows(bitmap);
    return;
  }
  const int width = bitmap.Width(), height = bitmap.Height(), n = bits / 8;
  if (orientation == 2) {
    for (int y = 0; y < height; ++y) SwapMirrored(bitmap.Row(y), bitmap.Row(y), width, n);
    return;
  }
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    SwapMirrored(bitmap.Row(top), bitmap.Row(bottom), width, n);
  }
  if (height % 2 == 1) SwapMirrored(bitmap.Row(height / 2), bitmap.Row(height / 2), width, n);
}

// Copies `source` into `target` (sides exchanged) for orientations 5-8, pixels of N bytes. The
// stored pixel of upright (x, y) lies at base + x * dx + y * dy.
template <std::size_t N>
void Transpose(const Bitmap& source, int orientation, Bitmap* target) {
  const std::ptrdiff_t stride = source.Stride();
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(N);
  const std::ptrdiff_t last_row = static_cast<std::ptrdiff_t>(source.Height() - 1) * stride;
  const std::ptrdiff_t last_column = static_cast<std::ptrdiff_t>(source.Width() - 1) * n;
  std::ptrdiff_t base = 0, dx = stride, dy = n;  // 5: transpose
  if (orientation == 6) { base = last_row; dx = -stride; dy = n; }
  if (orientation == 7) { base = last_row + last_column; dx = -stride; dy = -n; }
  if (orientation == 8) { base = last_column; dx = stride; dy = -n; }
  const std::uint8_t* origin = source.Scan0() + base;
  const int width = target->Width(), height = target->Height();
  for (int y0 = 0; y0 < height; y0 += kTile) {
    const int y1 = std::min(height, y0 + kTile);
    for (int x0 = 0; x0 < width; x0 += kTile) {
      const int x1 = std::min(width, x0 + kTile);
      for (int y = y0; y < y1; ++y) {
        std::uint8_t* out = target->Row(y) + static_cast<std::ptrdiff_t>(x0) * n;
        const std::uint8_t* in = origin + x0 * dx + y * dy;
        for (int x = x0; x < x1; ++x, out += n, in += dx) std::memcpy(out, in, N);
      }
    }
  }
}

void TransposePacked(const Bitmap& source, int orientation, Bitmap* target) {
  const int bits = GetPixelFormatSize(source.Format());
  for (int y = 0; y < target->Height(); ++y) {
    std::uint8_t* out = target->Row(y);
    for (int x = 0; x < target->Width(); ++x) {
      int sx = 0, sy = 0;
      SourceOf(orientation, source.Width(), source.Height(), x, y, &sx, &sy);
      SetPacked(out, x, bits, GetPacked(source.Row(sy), sx, bits));
    }
  }
}

}  // namespace

void DescribeUpright(ImageMetadata* metadata, bool sides_exchanged) {
  if (!metadata->exif.empty()) {
    SetExifOrientation(&metadata->exif, 1);
    DropExifThumbnail(&metadata->exif);
    if (sides_exchanged) SwapExifPixelDimensions(&metadata->exif);
  }
  // A viewer that reads XMP before EXIF must not turn the upright picture again.
  if (!metadata->xmp.empty()) {
    SetXmpOrientation(&metadata->xmp, 1);
    if (sides_exchanged) SwapXmpPixelDimensions(&metadata->xmp);
  }
  if (sides_exchanged) std::swap(metadata->dpi_x, metadata->dpi_y);
  metadata->orientation = 1;
}

Status TurnUpright(std::unique_ptr<Bitmap>* bitmap) {
  Bitmap& stored = **bitmap;
  const int orientation = stored.Metadata().orientation;
  if (orientation < 2 || orientation > 8) return Status::Ok;
  // An animation's frames turn alike; the first frame carries them over to its turned copy.
  for (std::unique_ptr<Bitmap>& frame : stored.Frames()) {
    frame->Metadata().orientation = orientation;
    const Status turned = TurnUpright(&frame);
    if (turned != Status::Ok) return turned;
  }
  if (orientation <= 4) {
    TurnInPlace(stored, orientation);
    DescribeUpright(&stored.Metadata(), false);
    return Status::Ok;
  }

  std::unique_ptr<Bitmap> upright;
  if (Bitmap::Create(stored.Height(), stored.Width(), stored.Format(), &upright) != Status::Ok) {
    return Status::OutOfMemory;
  }
  switch (GetPixelFormatSize(stored.Format())) {
    case 1: case 4: TransposePacked(stored, orientation, upright.get()); break;
    case 8: Transpose<1>(stored, orientation, upright.get()); break;
    case 16: Transpose<2>(stored, orientation, upright.get()); break;
    case 24: Transpose<3>(stored, orientation, upright.get()); break;
    case 32: Transpose<4>(stored, orientation, upright.get()); break;
    case 48: Transpose<6>(stored, orientation, upright.get()); break;
    case 64: Transpose<8>(stored, orientation, upright.get()); break;
    default: return Status::Ok;  // no format of other sizes exists
  }
  upright->SetPalette(stored.Palette());
  upright->Metadata() = std::move(stored.Metadata());
  upright->Frames() = std::move(stored.Frames());
  DescribeUpright(&upright->Metadata(), true);
  *bitmap = std::move(upright);  // the stored pixels go here, before anything else is taken
  return Status::Ok;
}

}  // namespace codec
