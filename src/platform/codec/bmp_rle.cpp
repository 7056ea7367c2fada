// RLE4 and RLE8 pixels of a DIB.
#include <new>
#include <vector>

#include "platform/codec/bmp_dib.h"

namespace codec {
namespace {

// The decoded indexes with a mark for every pixel the data set, in file row order (bottom row 0).
struct RleCanvas {
  std::int64_t width = 0, height = 0;
  std::vector<std::uint8_t> index;
  std::vector<std::uint8_t> set;

  void Put(std::int64_t x, std::int64_t y, std::uint8_t value) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;  // runs past the row are dropped
    const std::size_t at = static_cast<std::size_t>(y * width + x);
    index[at] = value;
    set[at] = 1;
  }
};

// Walks the RLE stream. Every step consumes at least two bytes, so the walk always ends; it ends
// early, with what it has, at the end of the data or the bitmap.
void Walk(const std::uint8_t* data, std::size_t size, bool four_bit, RleCanvas* canvas) {
  std::size_t at = 0;
  std::int64_t x = 0, y = 0;
  while (at + 2 <= size && y < canvas->height) {
    const std::uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < canvas->width; ++i, ++x) {
        const std::uint8_t pixel = four_bit ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
        canvas->Put(x, y, pixel);
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return;
      case 2:  // delta
        if (at + 2 > size) return;
        x += data[at];
        y += data[at + 1];
        at += 2;
        break;
      default: {  // absolute run of `value` pixels, padded to a 16-bit boundary
        const std::size_t bytes = four_bit ? (value + 1u) / 2 : value;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        for (std::size_t i = 0; i < value && x < canvas->width; ++i, ++x) {
          const std::size_t byte = four_bit ? i / 2 : i;
          if (at + byte >= size) return;
          const std::uint8_t b = data[at + byte];
          canvas->Put(x, y, four_bit ? static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
        }
        at += padded;
        break;
      }
    }
  }
}

}  // namespace

Status DecodeDibRle(const DibInfo& info, const std::uint8_t* pixels, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (info.width > kMaxDimension || info.height > kMaxDimension) return Status::ValueOverflow;
  // Checked for the larger of the two possible results, before anything is taken.
  if (!FitsDecodeBudget(static_cast<std::uint64_t>(info.width), static_cast<std::uint64_t>(info.height),
                        kPixelFormat32bppARGB)) {
    return Status::OutOfMemory;
  }
  const bool four_bit = info.compression == kBiRle4;
  RleCanvas canvas;
  canvas.width = info.width;
  canvas.height = info.height;
  const std::size_t pixel_count = static_cast<std::size_t>(info.width * info.height);
  try {
    canvas.index.assign(pixel_count, 0);
    canvas.set.assign(pixel_count, 0);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  Walk(pixels, size, four_bit, &canvas);

  bool complete = true;
  for (std::uint8_t s : canvas.set) {
    if (s == 0) {
      complete = false;
      break;
    }
  }
  const int width = static_cast<int>(info.width), height = static_cast<int>(info.height);
  const PixelFormat format = !complete ? kPixelFormat32bppARGB : four_bit ? kPixelFormat4bppIndexed : kPixelFormat8bppIndexed;
  std::unique_ptr<Bitmap> bitmap;
  const Status status = Bitmap::Create(width, height, format, &bitmap);
  if (status != Status::Ok) return status;
  for (int y = 0; y < height; ++y) {
    const std::size_t base = static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
    std::uint8_t* row = bitmap->Row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t index = canvas.index[base + x];
      if (format == kPixelFormat8bppIndexed) {
        row[x] = index;
      } else if (format == kPixelFormat4bppIndexed) {
        row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
      } else if (canvas.set[base + x]) {
        // An index past the table is opaque black, as it would be in the indexed form.
        const std::uint32_t argb = index < info.palette.Count ? info.palette.Entries[index] : 0xFF000000u;
        row[4 * x] = static_cast<std::uint8_t>(argb);
        row[4 * x + 1] = static_cast<std::uint8_t>(argb >> 8);
        row[4 * x + 2] = static_cast<std::uint8_t>(argb >> 16);
        row[4 * x + 3] = static_cast<std::uint8_t>(argb >> 24);
      }
    }
  }
  if (IsIndexedPixelFormat(format)) bitmap->SetPalette(info.palette);
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace codec
