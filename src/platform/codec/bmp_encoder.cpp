// EncodeBmp: indexed bitmaps as 1/4/8-bit files with their colour table, 16-bit 5-5-5 and 5-6-5
// as 16-bit files, alpha bitmaps as 32-bit files with a v5 header and an alpha mask, everything
// else as 24-bit files. Rows are written bottom-up, the usual order.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/bmp_dib.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/pixel_convert.h"

namespace codec {
namespace {

constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
constexpr std::uint32_t kLcsSrgb = 0x73524742;   // 'sRGB'
constexpr std::uint32_t kLcsGmImages = 4;

// How one bitmap format is laid out in the file.
struct Layout {
  std::uint32_t bit_count;
  std::uint32_t compression;
  std::uint32_t header_size;
  std::uint32_t masks[4];
};

// Picks the file form for a pixel format. The 124-byte header goes to formats with alpha, since a
// 40-byte header has no place for an alpha mask. Plain 5-5-5 needs no masks because a 16-bit
// kBiRgb file already means that split, while 5-6-5 has to spell its masks out.
Layout ChooseLayout(const Bitmap& bitmap) {
  switch (bitmap.Format()) {
    case kPixelFormat1bppIndexed: return {1, kBiRgb, 40, {}};
    case kPixelFormat4bppIndexed: return {4, kBiRgb, 40, {}};
    case kPixelFormat8bppIndexed: return {8, kBiRgb, 40, {}};
    case kPixelFormat16bppRGB555: return {16, kBiRgb, 40, {}};
    case kPixelFormat16bppRGB565: return {16, kBiBitfields, 40, {0xF800, 0x07E0, 0x001F, 0}};
    case kPixelFormat16bppARGB1555: return {16, kBiBitfields, 124, {0x7C00, 0x03E0, 0x001F, 0x8000}};
    case kPixelFormat32bppARGB:
    case kPixelFormat32bppPARGB:
    case kPixelFormat64bppARGB:
    case kPixelFormat64bppPARGB:
      return {32, kBiBitfields, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    // Reached by the remaining formats, which are reduced to three bytes per pixel in EncodeBmp.
    default: return {24, kBiRgb, 40, {}};
  }
}

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A short write counts as failure. The size test keeps an empty block from reaching fwrite.
bool Write(std::FILE* file, const void* data, std::size_t size) {
  return size == 0 || std::fwrite(data, 1, size, file) == size;
}

}  // namespace

// Computes all sizes and offsets first, then builds everything before the pixels in one buffer,
// and writes that, the rows and the optional profile in file order without seeking. The file is
// neither closed nor removed here, so a failed write leaves partial output to the caller.
Status EncodeBmp(const Bitmap& bitmap, const EncoderParameters* /*parameters*/, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.Scan0() == nullptr ||
      !IsKnownPixelFormat(bitmap.Format())) {
    return Status::InvalidParameter;
  }
  const Layout layout = ChooseLayout(bitmap);
  const std::uint32_t width = static_cast<std::uint32_t>(bitmap.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(bitmap.Height());
  const bool indexed = layout.bit_count <= 8;
  // Capped at what the bit depth can index: a 20-entry palette on a 4-bit bitmap writes 16
  // entries.
  const std::uint32_t colours = indexed ? std::min<std::uint32_t>(bitmap.Palette().Count, 1u << layout.bit_count) : 0;
  // Three 4-byte masks follow a 40-byte header; the 124-byte header holds them inside itself. A
  // 5-6-5 file thus has its pixels at 14 + 40 + 12 = 66.
  const std::size_t masks_after_header = layout.header_size == 40 && layout.compression == kBiBitfields ? 12 : 0;
  const std::vector<std::uint8_t>& icc = bitmap.Metadata().icc;
  const bool with_profile = layout.header_size == 124 && !icc.empty();

  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16 bytes.
  // The 64-bit arithmetic keeps wide bitmaps from wrapping before the size check.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * layout.bit_count + 31) / 32 * 4;
  const std::uint64_t image_size = stride * height;
  const std::uint64_t pixel_offset = 14 + layout.header_size + masks_after_header + 4ull * colours;
  const std::uint64_t profile_offset = pixel_offset + image_size;  // the profile follows the pixels
  const std::uint64_t file_size = profile_offset + (with_profile ? icc.size() : 0);
  // The other sizes and offsets are no larger than file_size, so this one test covers the 32-bit
  // casts below.
  if (file_size > 0xFFFFFFFFull) return Status::ValueOverflow;

  std::vector<std::uint8_t> head;
  std::vector<std::uint8_t> row;
  std::vector<std::uint32_t> argb;
  try {
    // The zero fill matters: header fields not set below, and the fourth byte of each colour
    // entry, are written as 0.
    head.assign(static_cast<std::size_t>(pixel_offset), 0);
    row.assign(static_cast<std::size_t>(stride), 0);
    argb.resize(width);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  head[0] = 'B';
  head[1] = 'M';
  Put32(head, 2, static_cast<std::uint32_t>(file_size));
  Put32(head, 10, static_cast<std::uint32_t>(pixel_offset));
  const std::size_t h = 14;
  Put32(head, h, layout.header_size);
  Put32(head, h + 4, width);
  Put32(head, h + 8, height);  // positive: bottom-up
  Put16(head, h + 12, 1);
  Put16(head, h + 14, layout.bit_count);
  Put32(head, h + 16, layout.compression);
  Put32(head, h + 20, static_cast<std::uint32_t>(image_size));
  Put32(head, h + 24, kPixelsPerMetre);
  Put32(head, h + 28, kPixelsPerMetre);
  Put32(head, h + 32, colours);
  if (layout.header_size == 124) {
    for (int i = 0; i < 4; ++i) Put32(head, h + 40 + 4 * i, layout.masks[i]);
    Put32(head, h + 56, with_profile ? kProfileEmbedded : kLcsSrgb);
    Put32(head, h + 108, kLcsGmImages);
    // For a 10 by 10 picture at 32 bits, the pixels start at 138 and take 400 bytes, so the
    // profile lies at 538 in the file and 524 is stored.
    if (with_profile) {
      // The profile's offset counts from the start of the information header.
      Put32(head, h + 112, static_cast<std::uint32_t>(profile_offset - h));
      Put32(head, h + 116, static_cast<std::uint32_t>(icc.size()));
    }
  } else if (masks_after_header != 0) {
    for (int i = 0; i < 3; ++i) Put32(head, h + 40 + 4 * i, layout.masks[i]);
  }
  for (std::uint32_t i = 0; i < colours; ++i) {
    const std::uint32_t entry = bitmap.Palette().Entries[i];
    // The masks need no allowance here, because indexed layouts never have any.
    const std::size_t at = h + layout.header_size + 4 * i;
    head[at] = static_cast<std::uint8_t>(entry);
    head[at + 1] = static_cast<std::uint8_t>(entry >> 8);
    head[at + 2] = static_cast<std::uint8_t>(entry >> 16);
  }
  if (!Write(file, head.data(), head.size())) return Status::Win32Error;

  // True when the bitmap's rows already have the file's pixel layout and can be copied.
  // Premultiplied and 64-bit sources fail this test and go through the ARGB buffer.
  const bool same_layout = indexed || layout.bit_count == 16 ||
                           (bitmap.Format() == kPixelFormat24bppRGB) ||
                           (bitmap.Format() == kPixelFormat32bppARGB);
  const std::size_t row_bytes = static_cast<std::size_t>(RowBytes(width, bitmap.Format()));
  for (std::uint32_t i = 0; i < height; ++i) {
    // The last bitmap row goes first, matching the positive height in the header.
    const int y = static_cast<int>(height - 1 - i);
    if (same_layout) {
      std::memcpy(row.data(), bitmap.Row(y), row_bytes);
    } else {
      ReadRowArgb(bitmap, y, 0, static_cast<int>(width), argb.data());
      WriteRowArgb(argb.data(), static_cast<int>(width),
                   layout.bit_count == 32 ? kPixelFormat32bppARGB : kPixelFormat24bppRGB, row.data());
    }
    // Writes the full stride, padding included, so that image_size and profile_offset hold.
    if (!Write(file, row.data(), row.size())) return Status::Win32Error;
  }
  if (with_profile && !Write(file, icc.data(), icc.size())) return Status::Win32Error;
  return Status::Ok;
}

}  // namespace codec
