// PNG decoding with libpng: every bit depth and colour type, interlaced or not. Files are
// reported in the format they hold: palette and grey files of up to 8 bits stay indexed (2-bit
// files widened to 4-bit indexes), 16-bit grey stays 16-bit grey, RGB stays 24/48-bit, and
// anything with alpha or a tRNS transparency becomes 32-bit ARGB (64-bit ARGB at 16 bits). Gamma
// is not applied. The ICC profile (iCCP), EXIF (eXIf) and XMP (iTXt "XML:com.adobe.xmp") are kept;
// the resolution comes from pHYs in pixels per metre, or else from EXIF.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/png_image_data_check.h"

namespace codec {

namespace {

// libpng's own guards: sides it accepts at all (our decode budget is checked separately, so a
// huge side is refused with the budget's status), ancillary chunks kept, and the largest chunk
// or decompressed ancillary data it allocates.
constexpr png_uint_32 kUserSideLimit = 1000000;
constexpr png_uint_32 kChunkCacheLimit = 256;
constexpr png_alloc_size_t kChunkMallocLimit = 64u << 20;

struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->pos) png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->pos, length);
  reader->pos += length;
}

// What libpng is shown of the file: its bytes up to the first chunk that claims more bytes than
// remain, and how many of those are image data (IDAT). libpng takes (and zero-fills) a buffer of
// an ancillary chunk's declared length before reading it, so a few damaged length bytes would
// otherwise cost up to 2 GB; cut there, the file reads as truncated at that chunk instead. A tail
// too short for a whole chunk is cut too: its length and type (8 bytes) are enough for libpng to
// take the buffer.
struct Plausible {
  std::size_t length = 0;
  std::uint64_t image_data = 0;
  std::uint32_t largest_image_chunk = 0;  // the longest IDAT chunk
};

Plausible PlausiblePart(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kSignatureBytes = 8;
  constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
  Plausible part;
  std::size_t at = kSignatureBytes;
  while (at < size) {
    if (size - at < kChunkOverhead) break;
    const std::uint32_t length = std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
                                 std::uint32_t{data[at + 2]} << 8 | data[at + 3];
    if (length > size - at - kChunkOverhead) break;
    if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
      part.image_data += length;
      part.largest_image_chunk = std::max(part.largest_image_chunk, length);
    }
    at += kChunkOverhead + length;
  }
  part.length = std::min(at, size);
  return part;
}

// Deflate codes at most 258 bytes in one length code of at least one bit and a distance code of
// at least one bit: no stream expands more than 1032 times, plus its few bytes of headers.
constexpr std::uint64_t kDeflateExpansion = 1032;
constexpr std::uint64_t kStreamOverheadBytes = 64;

// Whether `image_data` bytes of deflate can hold the rows of the picture libpng has read the
// header of: its pixels alone, without the filter bytes, at the file's own bit depth.
bool ImageDataCanHoldPicture(png_structp png, png_infop info, std::uint64_t image_data) {
  const std::uint64_t bits = std::uint64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
  const std::uint64_t pixel_bytes =
      (std::uint64_t{png_get_image_width(png, info)} * png_get_image_height(png, info) * bits + 7) / 8;
  return pixel_bytes <= kDeflateExpansion * (image_data + kStreamOverheadBytes);
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Owner of the libpng read structures.
struct PngReadHandle {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadHandle() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything with a destructor, outside the frame libpng may jump back to.
struct DecodeState {
  bool probe = false;                // check only: the rows go through one buffer (see ProbePng)
  std::uint64_t image_data = 0;      // the bytes of IDAT chunks libpng is shown
  std::uint32_t largest_image_chunk = 0;
  std::unique_ptr<Bitmap> bitmap;
  std::vector<png_bytep> rows;
  std::vector<std::uint8_t> packed;  // 2-bit rows before they are widened
  Status status = Status::GenericError;
  bool pixels_done = false;
};

ColorPalette GreyPalette(int bits) {
  ColorPalette palette;
  palette.Flags = ColorPalette::kGrayScale;
  palette.Count = 1u << bits;
  for (std::uint32_t i = 0; i < palette.Count; ++i) {
    const std::uint32_t v = i * 255 / (palette.Count - 1);
    palette.Entries[i] = 0xFF000000u | v << 16 | v << 8 | v;
  }
  return palette;
}

// 2-bit indexes to 4-bit ones, most significant first in both.
void WidenTwoBitRow(const std::uint8_t* in, std::uint32_t width, std::uint8_t* out) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const unsigned v = (in[x / 4] >> (6 - 2 * (x % 4))) & 3u;
    if (x % 2 == 0) {
      out[x / 2] = static_cast<std::uint8_t>(v << 4);
    } else {
      out[x / 2] |= static_cast<std::uint8_t>(v);
    }
  }
}

// Chooses the reported format and sets the transformations that deliver it. `palette` gets the
// palette of indexed results.
PixelFormat ChooseFormat(png_structp png, png_infop info, ColorPalette* palette, bool* widen) {
  const int depth = png_get_bit_depth(png, info);
  const int type = png_get_color_type(png, info);
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  *widen = false;
  switch (type) {
    case PNG_COLOR_TYPE_PALETTE: {
      if (trns) {
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
        png_set_bgr(png);
        return kPixelFormat32bppARGB;
      }
      png_colorp entries = nullptr;
      int count = 0;
      if (png_get_PLTE(png, info, &entries, &count) != PNG_INFO_PLTE || count < 1 || count > 256) {
        return kPixelFormatUndefined;
      }
      palette->Count = static_cast<std::uint32_t>(count);
      for (int i = 0; i < count; ++i) {
        palette->Entries[i] = 0xFF000000u | std::uint32_t{entries[i].red} << 16 |
                              std::uint32_t{entries[i].green} << 8 | entries[i].blue;
      }
      *widen = depth == 2;
      return depth == 1 ? kPixelFormat1bppIndexed : depth == 8 ? kPixelFormat8bppIndexed : kPixelFormat4bppIndexed;
    }
    case PNG_COLOR_TYPE_GRAY:
      if (trns) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_tRNS_to_alpha(png);
        png_set_gray_to_rgb(png);
        if (depth == 16) png_set_swap(png);
        return depth == 16 ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
      }
      if (depth == 16) {
        png_set_swap(png);
        return kPixelFormat16bppGrayScale;
      }
      *palette = GreyPalette(depth);
      *widen = depth == 2;
      return depth == 1 ? kPixelFormat1bppIndexed : depth == 8 ? kPixelFormat8bppIndexed : kPixelFormat4bppIndexed;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      if (depth == 16) png_set_swap(png);
      return depth == 16 ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
    case PNG_COLOR_TYPE_RGB:
      png_set_bgr(png);
      if (depth == 16) png_set_swap(png);
      if (trns) {
        png_set_tRNS_to_alpha(png);
        return depth == 16 ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
      }
      return depth == 16 ? kPixelFormat48bppRGB : kPixelFormat24bppRGB;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      png_set_bgr(png);
      if (depth == 16) png_set_swap(png);
      return depth == 16 ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
    default:
      return kPixelFormatUndefined;
  }
}

void ReadMetadata(png_structp png, png_infop info, ImageMetadata* metadata) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_bytes = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_bytes) == PNG_INFO_iCCP && profile) {
    metadata->icc.assign(profile, profile + profile_bytes);
  }
  png_uint_32 exif_bytes = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &exif_bytes, &exif) == PNG_INFO_eXIf && exif) {
    metadata->exif.assign(exif, exif + exif_bytes);
    metadata->orientation = ExifOrientation(exif, exif_bytes);
  }
  png_textp texts = nullptr;
  int text_count = 0;
  png_get_text(png, info, &texts, &text_count);
  for (int i = 0; i < text_count; ++i) {
    if (texts[i].key == nullptr || std::strcmp(texts[i].key, "XML:com.adobe.xmp") != 0 || texts[i].text == nullptr) {
      continue;
    }
    const bool itxt = texts[i].compression == PNG_ITXT_COMPRESSION_NONE || texts[i].compression == PNG_ITXT_COMPRESSION_zTXt;
    const std::size_t length = itxt ? texts[i].itxt_length : texts[i].text_length;
    metadata->xmp.assign(texts[i].text, texts[i].text + length);
    break;
  }
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) == PNG_INFO_pHYs && unit == PNG_RESOLUTION_METER && x > 0 && y > 0) {
    metadata->dpi_x = x * 0.0254;  // pixels per metre
    metadata->dpi_y = y * 0.0254;
  }
  FillResolutionFromExif(metadata);
}

// Runs libpng; holds no object with a destructor, so a jump back from libpng skips nothing.
void Decode(png_structp png, png_infop info, MemoryReader* reader, DecodeState* state) {
  if (setjmp(png_jmpbuf(png))) return;
  png_set_read_fn(png, reader, ReadFromMemory);
  png_set_user_limits(png, kUserSideLimit, kUserSideLimit);
  png_set_chunk_cache_max(png, kChunkCacheLimit);
  png_set_chunk_malloc_max(png, kChunkMallocLimit);
  png_read_info(png, info);

  ColorPalette palette;
  bool widen = false;
  const PixelFormat format = ChooseFormat(png, info, &palette, &widen);
  if (format == kPixelFormatUndefined) return;
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!FitsDecodeBudget(width, height, format)) {
    state->status = Status::ValueOverflow;
    return;
  }
  // A picture that the file's image data cannot hold is refused before its memory is taken.
  if (!ImageDataCanHoldPicture(png, info, state->image_data)) return;
  const PngRowsLayout stored{width, height, static_cast<unsigned>(png_get_channels(png, info)) * png_get_bit_depth(png, info),
                             png_get_interlace_type(png, info) != PNG_INTERLACE_NONE};
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The transformations must give exactly the rows the format holds.
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  const std::size_t expected = widen ? (std::size_t{width} * 2 + 7) / 8 : RowBytes(width, format);
  if (row_bytes != expected) return;

  if (state->probe && state->largest_image_chunk <= kChunkMallocLimit) {
    // The image data read and checked as libpng reads it for the rows, without the rows'
    // unfiltering and transformations (png_image_data_check.h).
    state->pixels_done = PngImageDataReadsWhole(reader->data, reader->size, reader->pos, stored);
    return;
  }
  if (state->probe) {
    // A chunk past libpng's chunk limit, which libpng judges by its own rule: every row of every
    // pass is read and checked as png_read_image reads it, into one buffer.
    state->packed.resize(row_bytes);
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, state->packed.data(), nullptr);
    }
    state->pixels_done = true;
    png_read_end(png, info);
    return;
  }

  state->status = Bitmap::Create(static_cast<int>(width), static_cast<int>(height), format, &state->bitmap);
  if (state->status != Status::Ok) return;
  state->status = Status::GenericError;
  Bitmap& out = *state->bitmap;
  if (IsIndexedPixelFormat(format)) out.SetPalette(palette);
  state->rows.resize(height);
  if (widen) state->packed.resize(row_bytes * height);
  for (png_uint_32 y = 0; y < height; ++y) {
    state->rows[y] = widen ? state->packed.data() + row_bytes * y : out.Row(static_cast<int>(y));
  }
  png_read_image(png, state->rows.data());
  if (widen) {
    for (png_uint_32 y = 0; y < height; ++y) WidenTwoBitRow(state->rows[y], width, out.Row(static_cast<int>(y)));
  }
  state->pixels_done = true;
  // Chunks after the image data (text, eXIf) are read too; a damage there loses only them.
  png_read_end(png, info);
}

// The decode, or with `probe` the check, with libpng's state owned here.
Status Run(const std::uint8_t* data, std::size_t size, bool probe, std::unique_ptr<Bitmap>* out) {
  PngReadHandle handle;
  handle.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (handle.png == nullptr) return Status::OutOfMemory;
  handle.info = png_create_info_struct(handle.png);
  if (handle.info == nullptr) return Status::OutOfMemory;
  const Plausible part = PlausiblePart(data, size);
  MemoryReader reader{data, part.length, 0};
  DecodeState state;
  state.probe = probe;
  state.image_data = part.image_data;
  state.largest_image_chunk = part.largest_image_chunk;
  try {
    Decode(handle.png, handle.info, &reader, &state);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  if (!state.pixels_done) return state.status == Status::Ok ? Status::GenericError : state.status;
  if (probe) return Status::Ok;
  ReadMetadata(handle.png, handle.info, &state.bitmap->Metadata());
  *out = std::move(state.bitmap);
  return Status::Ok;
}

}  // namespace

Status DecodePng(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  return Run(data, size, false, out);
}

Status ProbePng(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return Status::InvalidParameter;
  return Run(data, size, true, nullptr);
}

}  // namespace codec
