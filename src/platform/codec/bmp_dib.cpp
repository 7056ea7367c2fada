// Information headers, bit fields, colour tables and uncompressed pixels of a DIB.
#include <algorithm>
#include <cstring>

#include "platform/codec/bmp_dib.h"
#include "platform/codec/byte_reader.h"

namespace codec {
namespace {

// Turns the bytes of a DIB into a top-first codec bitmap in two stages. ParseDibInfo checks the
// header, masks and colour table and records them in a DibInfo; DecodeDibPixels takes that record
// with the pixel bytes, decides whether the alpha mask means anything, and leaves the rows to
// DecodeRows. DibPixelFormat picks the output format from depth and masks, and that choice decides
// whether rows are copied whole, widened from 2 to 4 bits, or rebuilt channel by channel. The
// pixel stage relies on masks and palette already checked by the parser.
bool IsWindowsHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask is usable when its bits are one contiguous run inside the pixel.
bool MaskIsValid(std::uint32_t mask, std::uint32_t bit_count) {
  // Zero stands for an absent channel. It must leave here, because the loop below would never end
  // on a mask without a set bit.
  if (mask == 0) return true;
  // The depth test also keeps the shift below 32, since shifting a 32-bit value by 32 is
  // undefined.
  if (bit_count < 32 && (mask >> bit_count) != 0) return false;
  std::uint32_t shifted = mask;
  while ((shifted & 1) == 0) shifted >>= 1;
  // A contiguous run shifted down is one less than a power of two: 0x7C00 gives 0x1F, and 0x1F &
  // 0x20 is 0. A gap shows up, as in 5 & 6 = 4. A full 32-bit mask wraps to 0 on the addition and
  // passes.
  return (shifted & (shifted + 1)) == 0;
}

// Counts the zero bits below the field, so 0x03E0 gives 5; an empty mask gives 0 instead of
// looping forever.
int MaskShift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// One channel through its mask, scaled to 8 bits with rounding so that every width of field
// spreads evenly over 0..255.
struct Channel {
  explicit Channel(std::uint32_t mask) : mask(mask), shift(MaskShift(mask)), max(mask >> MaskShift(mask)) {}
  std::uint32_t Get(std::uint32_t pixel) const {
    // An absent channel reads as 0, which also avoids dividing by zero below.
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    // For a 5-bit field max is 31, so 16 becomes (4080 + 15) / 31 = 132 and 31 becomes 255. The
    // 64-bit type keeps v * 255 from overflowing when a mask is very wide.
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
  std::uint32_t mask;
  int shift;
  std::uint64_t max;
};

// True when the file's rows already are rows of `format`, so they are copied unchanged.
bool IsStoredAsIs(const DibInfo& info, PixelFormat format) {
  switch (info.bit_count) {
    case 1:
    case 4:
    case 8:
    case 24:
      return true;
    case 16:
      return format == kPixelFormat16bppRGB555 || format == kPixelFormat16bppRGB565 ||
             format == kPixelFormat16bppARGB1555;
    case 32:
      // Only this channel order matches the codec's 32-bit layouts byte for byte; other masks go
      // through Channel.
      return info.masks[0] == 0x00FF0000 && info.masks[1] == 0x0000FF00 && info.masks[2] == 0x000000FF &&
             (info.masks[3] == 0 || info.masks[3] == 0xFF000000);
    default:
      return false;
  }
}

}  // namespace

// Works on a local record and assigns *info only at the end, so a failure leaves the caller's
// record untouched. Offsets count from the start of data, and table_limit is the position where
// the pixels are said to begin.
Status ParseDibInfo(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t table_limit,
                    DibInfo* info) {
  ByteReader in(data, size);
  std::uint32_t header_size = 0;
  if (!in.U32(offset, &header_size)) return Status::GenericError;
  DibInfo dib;
  dib.header_size = header_size;
  std::uint32_t planes = 0;
  std::size_t entry_size = 4;
  // The 12-byte header has unsigned 16-bit sides, so it cannot describe a top-down picture, and
  // its colour entries take 3 bytes instead of 4.
  if (header_size == 12) {
    std::uint16_t w = 0, h = 0, p = 0, bits = 0;
    if (!in.U16(offset + 4, &w) || !in.U16(offset + 6, &h) || !in.U16(offset + 8, &p) || !in.U16(offset + 10, &bits)) {
      return Status::GenericError;
    }
    dib.os2 = true;
    dib.width = w;
    dib.height = h;
    planes = p;
    dib.bit_count = bits;
    entry_size = 3;
  } else if (IsWindowsHeaderSize(header_size) || (header_size >= 16 && header_size <= 64)) {
    // This one check covers the whole header, which is why the reads of its fields below ignore
    // their results.
    if (!in.Has(offset, header_size)) return Status::GenericError;
    dib.os2 = !IsWindowsHeaderSize(header_size);
    std::int32_t w = 0, h = 0;
    std::uint16_t p = 0, bits = 0;
    in.I32(offset + 4, &w);
    in.I32(offset + 8, &h);
    in.U16(offset + 12, &p);
    in.U16(offset + 14, &bits);
    dib.width = w;
    dib.height = h;
    planes = p;
    dib.bit_count = bits;
    std::uint32_t used = 0;
    // Shorter headers end before these fields, so each is read only when the header size reaches
    // past it.
    if (header_size >= 20) in.U32(offset + 16, &dib.compression);
    if (header_size >= 36) in.U32(offset + 32, &used);
    if (dib.bit_count <= 8) {
      dib.palette.Count = used;  // provisional, settled with the table below
    }
    if (header_size >= 124) {
      in.U32(offset + 56, &dib.cs_type);
      in.U32(offset + 112, &dib.profile_offset);
      in.U32(offset + 116, &dib.profile_size);
    }
  } else {
    return Status::GenericError;
  }

  if (planes != 1 || dib.width <= 0 || dib.height == 0) return Status::GenericError;
  // A negative height means that the top row comes first: -480 becomes 480 with top_down set, and
  // later code can rely on a positive height.
  if (dib.height < 0) {
    dib.top_down = true;
    dib.height = -dib.height;
  }
  // OS/2 reuses two compression codes: 3 is Huffman 1D and 4 is RLE24, neither of which we read.
  if (dib.os2 && (dib.compression == kBiBitfields || dib.compression == kBiJpeg)) return Status::GenericError;

  std::size_t table_start = offset + header_size;
  const std::uint32_t bits = dib.bit_count;
  switch (dib.compression) {
    case kBiRgb:
      if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return Status::GenericError;
      }
      break;
    case kBiRle8:
    case kBiRle4:
      // Run-length data must match its depth, 8 or 4 bits, and is accepted only bottom-up.
      if (bits != (dib.compression == kBiRle8 ? 8u : 4u) || dib.top_down) return Status::GenericError;
      break;
    case kBiBitfields:
    case kBiAlphaBitfields: {
      if (bits != 16 && bits != 32) return Status::GenericError;
      const bool with_alpha = dib.compression == kBiAlphaBitfields;
      // From 52 bytes on the masks are part of the header, and from 56 the alpha mask is too, so
      // it is read even when the compression code does not ask for alpha.
      if (header_size >= 52) {
        in.U32(offset + 40, &dib.masks[0]);
        in.U32(offset + 44, &dib.masks[1]);
        in.U32(offset + 48, &dib.masks[2]);
        if (header_size >= 56) in.U32(offset + 52, &dib.masks[3]);
      } else {
        // A 40-byte header keeps its masks right after it.
        const int count = with_alpha ? 4 : 3;
        // These masks lie beyond the header that was checked above, so each read needs its own
        // check.
        for (int i = 0; i < count; ++i) {
          if (!in.U32(table_start + 4 * i, &dib.masks[i])) return Status::GenericError;
        }
        // The colour table, or the pixels when there is none, starts after the 12 or 16 bytes of
        // masks.
        table_start += 4 * count;
      }
      for (std::uint32_t mask : dib.masks) {
        if (!MaskIsValid(mask, bits)) return Status::GenericError;
      }
      dib.bit_fields = true;
      break;
    }
    default:
      return Status::GenericError;  // embedded JPEG/PNG and unknown codes
  }
  // Plain 16-bit and 32-bit pixels get their customary masks here, so later code handles them like
  // bit fields. The alpha mask is not set.
  if (!dib.bit_fields && bits == 16) {
    dib.masks[0] = 0x7C00;
    dib.masks[1] = 0x03E0;
    dib.masks[2] = 0x001F;
  } else if (!dib.bit_fields && bits == 32) {
    dib.masks[0] = 0x00FF0000;
    dib.masks[1] = 0x0000FF00;
    dib.masks[2] = 0x000000FF;
  }

  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    // A count of 0, or one larger than the depth can index, means a full table: 256 entries at 8
    // bpp.
    std::uint32_t entries = dib.palette.Count == 0 || dib.palette.Count > full ? full : dib.palette.Count;
    // A file offset to the pixels that lies inside the table cuts it short (OS/2 files with small
    // tables); an offset before the table says nothing, and the file's end is the limit then.
    const std::size_t end = std::min(table_limit > table_start ? table_limit : size, size);
    // With the table at 54, the pixels at 70 and 4-byte entries, room is 4, so a claimed 256
    // entries shrink to 4.
    const std::size_t room = end > table_start ? (end - table_start) / entry_size : 0;
    if (entries > room) entries = static_cast<std::uint32_t>(room);
    if (entries == 0) return Status::GenericError;
    dib.palette.Count = entries;
    dib.palette.Flags = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::uint8_t* e = data + table_start + i * entry_size;
      // Entries are stored blue, green, red, and a fourth byte is ignored: 56 34 12 becomes the
      // opaque 0xFF123456.
      dib.palette.Entries[i] = 0xFF000000u | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
    }
    // DecodeBmp starts reading pixels here when the file gives no pixel offset.
    dib.table_end = table_start + entries * entry_size;
  } else {
    dib.palette = ColorPalette{};
    dib.table_end = table_start;
  }
  *info = dib;
  return Status::Ok;
}

// Masks that match a codec format keep the file's depth. Other 16-bit and 32-bit layouts are
// widened to 8 bits per channel, with a fourth byte only if there is an alpha mask. 2 bpp maps to
// the 4-bit indexed format.
PixelFormat DibPixelFormat(const DibInfo& info) {
  const std::uint32_t r = info.masks[0], g = info.masks[1], b = info.masks[2], a = info.masks[3];
  switch (info.bit_count) {
    case 1: return kPixelFormat1bppIndexed;
    case 2:
    case 4: return kPixelFormat4bppIndexed;
    case 8: return kPixelFormat8bppIndexed;
    case 16:
      if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) {
        if (a == 0) return kPixelFormat16bppRGB555;
        if (a == 0x8000) return kPixelFormat16bppARGB1555;
      }
      if (r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0) return kPixelFormat16bppRGB565;
      return a != 0 ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
    case 24: return kPixelFormat24bppRGB;
    case 32:
      if (r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF && (a == 0 || a == 0xFF000000)) {
        return a == 0 ? kPixelFormat32bppRGB : kPixelFormat32bppARGB;
      }
      return a != 0 ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
    default: return kPixelFormatUndefined;
  }
}

namespace {

// Assembles the value from single bytes, so neither alignment nor host byte order matters. Any
// count other than 2 reads four bytes.
std::uint32_t PixelAt(const std::uint8_t* p, std::uint32_t bytes) {
  return bytes == 2 ? std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8)
                    : std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                          (std::uint32_t{p[3]} << 24);
}

// True when some pixel has a non-zero value under the alpha mask. Writers that give an alpha mask
// and leave every alpha sample 0 mean an opaque picture, not an invisible one.
bool AlphaIsUsed(const DibInfo& info, const std::uint8_t* pixels, std::uint64_t file_stride) {
  const std::uint32_t bytes = info.bit_count / 8;
  for (std::int64_t y = 0; y < info.height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * file_stride;
    for (std::int64_t x = 0; x < info.width; ++x) {
      if (PixelAt(row + x * bytes, bytes) & info.masks[3]) return true;
    }
  }
  return false;
}

Status DecodeRows(const DibInfo& info, const std::uint8_t* pixels, std::size_t size, std::unique_ptr<Bitmap>* out);

}  // namespace

Status DecodeDibPixels(const DibInfo& info, const std::uint8_t* pixels, std::size_t size,
                       std::unique_ptr<Bitmap>* out) {
  // Without an alpha mask there is nothing to scan for, so the rows are decoded directly.
  if (info.masks[3] == 0 || info.bit_count < 16) return DecodeRows(info, pixels, size, out);
  if (info.width > kMaxDimension || info.height > kMaxDimension) return Status::ValueOverflow;
  const std::uint64_t file_stride = (static_cast<std::uint64_t>(info.width) * info.bit_count + 31) / 32 * 4;
  // AlphaIsUsed reads every row without bounds checks of its own, so the whole picture has to fit
  // in the data before it runs.
  if (file_stride * static_cast<std::uint64_t>(info.height) > size) return Status::GenericError;
  if (AlphaIsUsed(info, pixels, file_stride)) return DecodeRows(info, pixels, size, out);
  // Clearing the mask in a copy changes the format that DibPixelFormat picks: standard 32-bit
  // masks now give 32bppRGB instead of 32bppARGB.
  DibInfo opaque = info;
  opaque.masks[3] = 0;
  return DecodeRows(opaque, pixels, size, out);
}

namespace {

Status DecodeRows(const DibInfo& info, const std::uint8_t* pixels, std::size_t size, std::unique_ptr<Bitmap>* out) {
  const PixelFormat format = DibPixelFormat(info);
  if (format == kPixelFormatUndefined) return Status::GenericError;
  // Tested ahead of the budget so that an oversized side reports ValueOverflow, while a picture
  // that is merely too large in total reports OutOfMemory.
  if (info.width > kMaxDimension || info.height > kMaxDimension) return Status::ValueOverflow;
  if (!FitsDecodeBudget(static_cast<std::uint64_t>(info.width), static_cast<std::uint64_t>(info.height), format)) {
    return Status::OutOfMemory;
  }
  // This is the stride in the file, which can differ from the bitmap's: 17 pixels at 2 bpp take 8
  // bytes here but 12 once widened to 4 bpp.
  const std::uint64_t file_stride = (static_cast<std::uint64_t>(info.width) * info.bit_count + 31) / 32 * 4;
  // Every row read below stays in range because of this check; a file cut short fails as a whole
  // rather than giving a partial picture.
  if (file_stride * static_cast<std::uint64_t>(info.height) > size) return Status::GenericError;

  std::unique_ptr<Bitmap> bitmap;
  const Status status = Bitmap::Create(static_cast<int>(info.width), static_cast<int>(info.height), format, &bitmap);
  if (status != Status::Ok) return status;
  if (IsIndexedPixelFormat(format)) bitmap->SetPalette(info.palette);

  const int width = static_cast<int>(info.width);
  const int height = static_cast<int>(info.height);
  const bool raw = IsStoredAsIs(info, format);
  const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]), alpha(info.masks[3]);
  const std::size_t row_bytes = RowBytes(static_cast<std::uint32_t>(width), format);
  for (int y = 0; y < height; ++y) {
    // The bitmap is filled top first, so in a bottom-up file of 3 rows, y = 0 reads file row 2.
    const int file_row = info.top_down ? y : height - 1 - y;
    const std::uint8_t* src = pixels + static_cast<std::size_t>(file_row) * file_stride;
    std::uint8_t* dst = bitmap->Row(y);
    if (raw) {
      std::memcpy(dst, src, row_bytes);
    } else if (info.bit_count == 2) {
      // No 2-bit format exists: each 2-bit index becomes a 4-bit one.
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: for byte 0x1B, x = 0 to 3 give 0, 1, 2, 3.
        const std::uint32_t index = (src[x / 4] >> (6 - 2 * (x % 4))) & 3;
        // Even pixels take the high half of the byte and odd ones the low half. Merging with OR
        // relies on Bitmap::Create having zeroed the row.
        dst[x / 2] = static_cast<std::uint8_t>(dst[x / 2] | (x % 2 == 0 ? index << 4 : index));
      }
    } else {
      const int step = static_cast<int>(info.bit_count / 8);
      const bool with_alpha = format == kPixelFormat32bppARGB;
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = src + static_cast<std::size_t>(x) * step;
        // Only 16-bit and 32-bit pixels get this far, since 24-bit rows are copied whole, so
        // PixelAt is given 2 or 4 bytes.
        const std::uint32_t v = PixelAt(p, static_cast<std::uint32_t>(step));
        std::uint8_t* q = dst + static_cast<std::size_t>(x) * (with_alpha ? 4 : 3);
        // Codec pixels lie in memory as blue, green, red and then alpha, whatever order the file's
        // masks describe.
        q[0] = static_cast<std::uint8_t>(blue.Get(v));
        q[1] = static_cast<std::uint8_t>(green.Get(v));
        q[2] = static_cast<std::uint8_t>(red.Get(v));
        if (with_alpha) q[3] = static_cast<std::uint8_t>(alpha.Get(v));
      }
    }
  }
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace

}  // namespace codec
