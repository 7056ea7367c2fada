// TIFF decoding with libtiff: the first page. Simple striped layouts are reported as they are
// stored (8-bit RGB as 24-bit RGB, RGBA as 32-bit ARGB or PARGB for associated alpha, 16-bit RGB(A)
// as 48/64-bit, palette files as indexed, bilevel and grey files up to 8 bits as indexed with a
// grey palette, 16-bit grey as 16-bit grey); every other layout libtiff knows (tiles, separate
// planes, YCbCr, JPEG, Lab ...) goes through its RGBA reader into 24-bit RGB, or 32-bit PARGB
// when the file has alpha, except CMYK, whose inks are converted to sRGB through the file's
// profile (see cmyk_to_srgb.h). Rows stay in stored order: the orientation tag is only reported
// (CreateBitmapFromFile turns the picture upright). The ICC profile, the XMP packet, the
// resolution and an EXIF block rebuilt from the EXIF and GPS IFDs and the descriptive IFD0 texts
// (make, model, date ...) are kept.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/cmyk_to_srgb.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/tiff_io.h"

namespace codec {

namespace {

// What the file says about its pixels.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, compression = 1;
  std::uint16_t extra_count = 0;
  std::uint16_t alpha = EXTRASAMPLE_UNSPECIFIED;  // kind of the first extra sample
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  std::uint16_t inkset = INKSET_CMYK;
  bool tiled = false;
};

// How many times the compression can expand the stored bytes at most; 0 where it has no such
// bound (CCITT, JPEG and the rest are left to the decode budget).
std::uint64_t MostExpansion(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;  // two bytes repeat one byte 128 times
    case COMPRESSION_LZW:
      return 8 * 4096 / 9;  // a code of at least 9 bits stands for at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1032;  // one length code and one distance code of a bit each give 258 bytes
    default:
      return 0;
  }
}

Layout ReadLayout(TIFF* tif) {
  Layout l;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sample_format);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = 0xFFFF;
  std::uint16_t* kinds = nullptr;
  if (TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extra_count, &kinds) && l.extra_count > 0 && kinds) {
    l.alpha = kinds[0];
  }
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkset);
  l.tiled = TIFFIsTiled(tif) != 0;
  return l;
}

// The format a striped, contiguous, unsigned-integer layout is reported in, or Undefined when it
// needs the RGBA reader. `widen` is set for 2-bit indexes, which become 4-bit ones.
PixelFormat DirectFormat(const Layout& l, bool* widen) {
  *widen = false;
  if (l.tiled || l.sample_format != SAMPLEFORMAT_UINT) return kPixelFormatUndefined;
  if (l.samples > 1 && l.planar != PLANARCONFIG_CONTIG) return kPixelFormatUndefined;
  switch (l.photometric) {
    case PHOTOMETRIC_RGB:
      if (l.bits != 8 && l.bits != 16) return kPixelFormatUndefined;
      if (l.samples == 3) return l.bits == 8 ? kPixelFormat24bppRGB : kPixelFormat48bppRGB;
      if (l.samples == 4 && l.extra_count == 1) {
        if (l.alpha == EXTRASAMPLE_ASSOCALPHA) return l.bits == 8 ? kPixelFormat32bppPARGB : kPixelFormat64bppPARGB;
        return l.bits == 8 ? kPixelFormat32bppARGB : kPixelFormat64bppARGB;
      }
      return kPixelFormatUndefined;
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      if (l.samples != 1) return kPixelFormatUndefined;
      if (l.bits == 16 && l.photometric != PHOTOMETRIC_PALETTE) return kPixelFormat16bppGrayScale;
      *widen = l.bits == 2;
      switch (l.bits) {
        case 1: return kPixelFormat1bppIndexed;
        case 2: case 4: return kPixelFormat4bppIndexed;
        case 8: return kPixelFormat8bppIndexed;
        default: return kPixelFormatUndefined;
      }
    default:
      return kPixelFormatUndefined;
  }
}

bool MakePalette(TIFF* tif, const Layout& l, ColorPalette* palette) {
  const std::uint32_t count = 1u << l.bits;
  palette->Count = count;
  if (l.photometric != PHOTOMETRIC_PALETTE) {
    palette->Flags = ColorPalette::kGrayScale;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t v = i * 255 / (count - 1);
      if (l.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
      palette->Entries[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    return true;
  }
  std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) return false;
  // Old writers stored 8-bit values in the 16-bit map; take them as they are.
  bool eight_bit = true;
  for (std::uint32_t i = 0; i < count; ++i) eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
  const int shift = eight_bit ? 0 : 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    palette->Entries[i] = 0xFF000000u | std::uint32_t(r[i] >> shift) << 16 | std::uint32_t(g[i] >> shift) << 8 |
                          std::uint32_t(b[i] >> shift);
  }
  return true;
}

// One stored scanline into the bitmap's row.
void ConvertRow(const std::uint8_t* in, const Layout& l, PixelFormat format, bool widen, std::uint8_t* out) {
  const std::uint32_t w = l.width;
  if (IsIndexedPixelFormat(format)) {
    if (!widen) {
      std::memcpy(out, in, RowBytes(w, format));
      return;
    }
    for (std::uint32_t x = 0; x < w; ++x) {
      const unsigned v = (in[x / 4] >> (6 - 2 * (x % 4))) & 3u;
      if (x % 2 == 0) out[x / 2] = static_cast<std::uint8_t>(v << 4);
      else out[x / 2] |= static_cast<std::uint8_t>(v);
    }
    return;
  }
  if (format == kPixelFormat16bppGrayScale) {
    const auto* words = reinterpret_cast<const std::uint16_t*>(in);
    auto* dst = reinterpret_cast<std::uint16_t*>(out);
    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    for (std::uint32_t x = 0; x < w; ++x) dst[x] = invert ? static_cast<std::uint16_t>(65535 - words[x]) : words[x];
    return;
  }
  // RGB(A): swap red and blue, 8 or 16 bits per sample (libtiff gives samples in host order).
  const std::size_t n = l.samples;
  if (l.bits == 8) {
    for (std::uint32_t x = 0; x < w; ++x, in += n, out += n) {
      out[0] = in[2]; out[1] = in[1]; out[2] = in[0];
      if (n == 4) out[3] = in[3];
    }
  } else {
    const auto* src = reinterpret_cast<const std::uint16_t*>(in);
    auto* dst = reinterpret_cast<std::uint16_t*>(out);
    for (std::uint32_t x = 0; x < w; ++x, src += n, dst += n) {
      dst[0] = src[2]; dst[1] = src[1]; dst[2] = src[0];
      if (n == 4) dst[3] = src[3];
    }
  }
}

Status DecodeDirect(TIFF* tif, const Layout& l, PixelFormat format, bool widen, std::unique_ptr<Bitmap>* out) {
  if (!FitsDecodeBudget(l.width, l.height, format)) return Status::ValueOverflow;
  const std::uint64_t expected = (std::uint64_t{l.width} * l.samples * l.bits + 7) / 8;
  if (static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) != expected) return Status::GenericError;
  ColorPalette palette;
  if (IsIndexedPixelFormat(format) && !MakePalette(tif, l, &palette)) return Status::GenericError;

  std::unique_ptr<Bitmap> bitmap;
  const Status status = Bitmap::Create(static_cast<int>(l.width), static_cast<int>(l.height), format, &bitmap);
  if (status != Status::Ok) return status;
  if (IsIndexedPixelFormat(format)) bitmap->SetPalette(palette);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(expected));
  for (std::uint32_t y = 0; y < l.height; ++y) {
    if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return Status::GenericError;
    ConvertRow(line.data(), l, format, widen, bitmap->Row(static_cast<int>(y)));
  }
  *out = std::move(bitmap);
  return Status::Ok;
}

Status DecodeRgba(TIFF* tif, const Layout& l, int orientation, std::unique_ptr<Bitmap>* out) {
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) return Status::GenericError;
  // libtiff's RGBA reader premultiplies unassociated alpha.
  const PixelFormat format = l.extra_count > 0 ? kPixelFormat32bppPARGB : kPixelFormat24bppRGB;
  if (!FitsDecodeBudget(l.width, l.height, kPixelFormat32bppARGB)) return Status::ValueOverflow;
  std::unique_ptr<Bitmap> bitmap;
  const Status status = Bitmap::Create(static_cast<int>(l.width), static_cast<int>(l.height), format, &bitmap);
  if (status != Status::Ok) return status;
  // libtiff's raster: one 32-bit word per pixel, held in a bitmap of 32-bit pixels (whose rows
  // have no padding) so that a file ending early costs only the rows it filled.
  std::unique_ptr<Bitmap> raster_bitmap;
  const Status raster_status =
      Bitmap::Create(static_cast<int>(l.width), static_cast<int>(l.height), kPixelFormat32bppARGB, &raster_bitmap);
  if (raster_status != Status::Ok) return raster_status;
  auto* raster = reinterpret_cast<std::uint32_t*>(raster_bitmap->Scan0());
  // Asking for the file's own orientation keeps the rows in stored order, as the direct path does.
  if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster, orientation, 1)) return Status::GenericError;
  for (std::uint32_t y = 0; y < l.height; ++y) {
    const std::uint32_t* in = raster + std::size_t{y} * l.width;
    std::uint8_t* row = bitmap->Row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < l.width; ++x) {
      *row++ = static_cast<std::uint8_t>(TIFFGetB(in[x]));
      *row++ = static_cast<std::uint8_t>(TIFFGetG(in[x]));
      *row++ = static_cast<std::uint8_t>(TIFFGetR(in[x]));
      if (format == kPixelFormat32bppPARGB) *row++ = static_cast<std::uint8_t>(TIFFGetA(in[x]));
    }
  }
  *out = std::move(bitmap);
  return Status::Ok;
}

// Whether the file holds CMYK inks (8 or 16 bits each, optionally followed by alpha) that go
// through a colour profile rather than libtiff's RGBA reader.
bool IsCmyk(const Layout& l) {
  return l.photometric == PHOTOMETRIC_SEPARATED && l.inkset == INKSET_CMYK && l.sample_format == SAMPLEFORMAT_UINT &&
         (l.bits == 8 || l.bits == 16) && l.samples - l.extra_count == 4 && l.extra_count <= 1;
}

// Reads the samples of the whole picture, interleaved pixel by pixel, from a tiled or
// separate-plane file. `raster` must hold width * height * samples samples.
bool ReadInterleaved(TIFF* tif, const Layout& l, std::uint8_t* raster) {
  const std::size_t bytes = l.bits / 8;
  const bool separate = l.planar == PLANARCONFIG_SEPARATE;
  const std::size_t per_plane = separate ? 1 : l.samples;
  const std::size_t pixel = std::size_t{l.samples} * bytes;
  const int planes = separate ? l.samples : 1;
  if (!l.tiled) {
    // Strips of separate planes: each plane's rows in order, as its strips lie.
    const std::uint64_t line_bytes = std::uint64_t{l.width} * bytes;
    if (static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) != line_bytes) return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(line_bytes));
    for (int plane = 0; plane < planes; ++plane) {
      for (std::uint32_t y = 0; y < l.height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, static_cast<std::uint16_t>(plane)) < 0) return false;
        std::uint8_t* out = raster + std::size_t{y} * l.width * pixel + plane * bytes;
        for (std::uint32_t x = 0; x < l.width; ++x) std::memcpy(out + x * pixel, line.data() + x * bytes, bytes);
      }
    }
    return true;
  }
  std::uint32_t tile_width = 0, tile_height = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_height);
  const std::uint64_t tile_bytes = std::uint64_t{tile_width} * tile_height * per_plane * bytes;
  if (tile_width == 0 || tile_height == 0 || static_cast<std::uint64_t>(TIFFTileSize64(tif)) != tile_bytes ||
      tile_bytes > static_cast<std::uint64_t>(kTiffMaxSingleAlloc))
    return false;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_bytes));
  for (int plane = 0; plane < planes; ++plane) {
    for (std::uint32_t ty = 0; ty < l.height; ty += tile_height) {
      for (std::uint32_t tx = 0; tx < l.width; tx += tile_width) {
        if (TIFFReadTile(tif, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) < 0) return false;
        const std::uint32_t rows = std::min(tile_height, l.height - ty), columns = std::min(tile_width, l.width - tx);
        for (std::uint32_t y = 0; y < rows; ++y) {
          const std::uint8_t* in = tile.data() + std::size_t{y} * tile_width * per_plane * bytes;
          std::uint8_t* out = raster + (std::size_t{ty + y} * l.width + tx) * pixel + plane * bytes;
          for (std::uint32_t x = 0; x < columns; ++x) std::memcpy(out + x * pixel, in + x * per_plane * bytes, per_plane * bytes);
        }
      }
    }
  }
  return true;
}

// CMYK files: the inks converted to sRGB through the file's profile (or the standard one), as
// 24-bit RGB, or 32-bit ARGB with alpha; the profile kept is then sRGB.
Status DecodeCmyk(TIFF* tif, const Layout& l, std::vector<std::uint8_t>* icc, std::unique_ptr<Bitmap>* out) {
  const bool alpha = l.extra_count == 1;
  const PixelFormat format = alpha ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
  const std::size_t pixel = std::size_t{l.samples} * (l.bits / 8);
  const bool by_rows = !l.tiled && (l.planar == PLANARCONFIG_CONTIG || l.samples == 1);
  // The samples are held whole only for layouts that cannot be read row by row.
  if (!FitsDecodeBudget(l.width, l.height, format) ||
      (!by_rows && std::uint64_t{l.width} * l.height * pixel > kMaxDecodedBytes)) {
    return Status::ValueOverflow;
  }
  if (by_rows && static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) != std::uint64_t{l.width} * pixel) {
    return Status::GenericError;
  }
  const std::unique_ptr<CmykToSrgb> conversion = CmykToSrgb::Create(*icc, {l.bits, false, alpha});
  if (!conversion) return Status::NotImplemented;  // no profile at all: libtiff's own conversion
  std::unique_ptr<Bitmap> bitmap;
  const Status status = Bitmap::Create(static_cast<int>(l.width), static_cast<int>(l.height), format, &bitmap);
  if (status != Status::Ok) return status;
  std::vector<std::uint8_t> samples(by_rows ? std::size_t{l.width} * pixel : std::size_t{l.width} * l.height * pixel);
  if (!by_rows && !ReadInterleaved(tif, l, samples.data())) return Status::GenericError;
  for (std::uint32_t y = 0; y < l.height; ++y) {
    const std::uint8_t* row = samples.data() + (by_rows ? 0 : std::size_t{y} * l.width * pixel);
    if (by_rows && TIFFReadScanline(tif, samples.data(), y, 0) < 0) return Status::GenericError;
    conversion->Convert(row, bitmap->Row(static_cast<int>(y)), static_cast<int>(l.width));
  }
  *icc = SrgbProfile();
  *out = std::move(bitmap);
  return Status::Ok;
}

void ReadResolution(TIFF* tif, ImageMetadata* metadata) {
  float x = 0, y = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) return;
  if (!(x > 0) || !(y > 0) || (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER)) return;
  const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  metadata->dpi_x = x * scale;
  metadata->dpi_y = y * scale;
}

void ReadMetadata(TIFF* tif, const std::uint8_t* data, std::size_t size, ImageMetadata* metadata) {
  std::uint32_t count = 0;
  void* bytes = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &bytes) && bytes && count > 0) {
    metadata->icc.assign(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + count);
  }
  count = 0;
  bytes = nullptr;
  if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &count, &bytes) && bytes && count > 0) {
    metadata->xmp.assign(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + count);
  }
  // The first page is the file's IFD0, which the block is built from.
  ExtractTiffExifWithTexts(data, size, &metadata->exif);
  ReadResolution(tif, metadata);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  metadata->lossy = compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG || compression == COMPRESSION_WEBP;
}

}  // namespace

Status DecodeTiff(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  try {
    TiffMemory memory;
    memory.data = data;
    memory.size = size;
    TiffHandle tif = OpenTiffMemory(&memory, "r");
    if (!tif) return Status::GenericError;
    const Layout layout = ReadLayout(tif.get());
    if (layout.width == 0 || layout.height == 0) return Status::GenericError;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < 1 || orientation > 8) orientation = ORIENTATION_TOPLEFT;

    bool widen = false;
    const PixelFormat direct = DirectFormat(layout, &widen);
    if (!FitsDecodeBudget(layout.width, layout.height, direct ? direct : kPixelFormat32bppARGB)) {
      return Status::ValueOverflow;
    }
    // The stored pixels must fit in the file at the most its compression can expand them: a few
    // bytes claiming a large picture are refused before its memory is taken.
    const std::uint64_t stored_bits = std::uint64_t{layout.width} * layout.height * layout.samples * layout.bits;
    const std::uint64_t expansion = MostExpansion(layout.compression);
    if (expansion != 0 && stored_bits / 8 / expansion > size) return Status::GenericError;
    std::unique_ptr<Bitmap> bitmap;
    ImageMetadata metadata;
    ReadMetadata(tif.get(), data, size, &metadata);
    Status status = direct           ? DecodeDirect(tif.get(), layout, direct, widen, &bitmap)
                    : IsCmyk(layout) ? DecodeCmyk(tif.get(), layout, &metadata.icc, &bitmap)
                                     : DecodeRgba(tif.get(), layout, orientation, &bitmap);
    if (status == Status::NotImplemented) {
      status = DecodeRgba(tif.get(), layout, orientation, &bitmap);
      metadata.icc = SrgbProfile();  // RGB pixels never carry the CMYK profile
    }
    if (status != Status::Ok) return status;
    bitmap->Metadata() = std::move(metadata);
    bitmap->Metadata().orientation = orientation;
    *out = std::move(bitmap);
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
