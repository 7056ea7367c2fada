// TIFF encoding with libtiff, LZW-compressed, one page. Indexed bitmaps whose palette is opaque
// become palette files at their own depth; 16-bit grey stays 16-bit grey; 48/64-bit bitmaps are
// written with 16 bits per sample; bitmaps with alpha as RGBA (unassociated alpha, or associated
// for premultiplied bitmaps, so their pixels survive unchanged); the rest as 8-bit RGB. The ICC
// profile and the XMP packet are written as their tags; the orientation tag is always 1 (top-left),
// since the rows are written as they are held and decoded pictures are held upright. The EXIF
// block's descriptive IFD0 texts (make, model, date ...) become the file's own IFD0 tags and its
// EXIF and GPS IFDs the file's, in the block's byte order; the resolution, when the picture has
// one, is written in dots per inch. The file is built in memory and written in one piece, since
// libtiff seeks back while writing.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"
#include "platform/codec/tiff_io.h"

namespace codec {

namespace {

enum class Layout { kPalette, kGrey16, kRgb8, kRgba8, kRgb16, kRgba16 };

Layout ChooseLayout(const Bitmap& bitmap) {
  const PixelFormat format = bitmap.Format();
  if (IsIndexedPixelFormat(format) && bitmap.Palette().Count > 0) {
    const ColorPalette& palette = bitmap.Palette();
    bool opaque = true;
    if (palette.Flags & ColorPalette::kHasAlpha) {
      for (std::uint32_t i = 0; i < palette.Count; ++i) opaque = opaque && (palette.Entries[i] >> 24) == 0xFF;
    }
    return opaque ? Layout::kPalette : Layout::kRgba8;
  }
  if (format == kPixelFormat16bppGrayScale) return Layout::kGrey16;
  if (format == kPixelFormat48bppRGB) return Layout::kRgb16;
  if (format == kPixelFormat64bppARGB || format == kPixelFormat64bppPARGB) return Layout::kRgba16;
  if (IsAlphaPixelFormat(format)) return Layout::kRgba8;
  return Layout::kRgb8;
}

bool SetFields(TIFF* tif, const Bitmap& bitmap, Layout layout, const ExifSubIfds& sub_ifds) {
  const bool premultiplied = bitmap.Format() == kPixelFormat32bppPARGB || bitmap.Format() == kPixelFormat64bppPARGB;
  std::uint16_t bits = 8, samples = 3, photometric = PHOTOMETRIC_RGB;
  switch (layout) {
    case Layout::kPalette: bits = static_cast<std::uint16_t>(GetPixelFormatSize(bitmap.Format())); samples = 1;
                           photometric = PHOTOMETRIC_PALETTE; break;
    case Layout::kGrey16: bits = 16; samples = 1; photometric = PHOTOMETRIC_MINISBLACK; break;
    case Layout::kRgb8: break;
    case Layout::kRgba8: samples = 4; break;
    case Layout::kRgb16: bits = 16; break;
    case Layout::kRgba16: bits = 16; samples = 4; break;
  }
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(bitmap.Width())) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(bitmap.Height())) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(ORIENTATION_TOPLEFT)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // Horizontal differencing makes continuous-tone LZW much smaller; it does nothing for indexes.
  if (layout != Layout::kPalette) ok = ok && TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (samples == 4) {
    const std::uint16_t kind = premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
    ok = ok && TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (layout == Layout::kPalette) {
    std::vector<std::uint16_t> r(std::size_t{1} << bits), g(r.size()), b(r.size());
    const ColorPalette& palette = bitmap.Palette();
    for (std::size_t i = 0; i < r.size() && i < palette.Count; ++i) {
      const std::uint32_t c = palette.Entries[i];
      r[i] = static_cast<std::uint16_t>(((c >> 16) & 0xFF) * 257);
      g[i] = static_cast<std::uint16_t>(((c >> 8) & 0xFF) * 257);
      b[i] = static_cast<std::uint16_t>((c & 0xFF) * 257);
    }
    ok = ok && TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  ok = ok && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  const ImageMetadata& metadata = bitmap.Metadata();
  if (!metadata.icc.empty()) {
    ok = ok && TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(metadata.icc.size()), metadata.icc.data());
  }
  // libtiff knows each carried tag (make, model, date ...) as an ASCII field of its own.
  for (const ExifText& text : ExifIfd0Texts(metadata.exif.data(), metadata.exif.size())) {
    ok = ok && TIFFSetField(tif, text.tag, text.text.c_str());
  }
  if (!metadata.xmp.empty()) {
    ok = ok && TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(metadata.xmp.size()), metadata.xmp.data());
  }
  if (metadata.dpi_x > 0 && metadata.dpi_y > 0) {
    ok = ok && TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(metadata.dpi_x)) &&
         TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(metadata.dpi_y)) &&
         TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(RESUNIT_INCH));
  }
  // The EXIF and GPS IFDs are appended after libtiff is done; these entries are pointed at them then.
  if (sub_ifds.exif) ok = ok && TIFFSetField(tif, TIFFTAG_EXIFIFD, std::uint64_t{0});
  if (sub_ifds.gps) ok = ok && TIFFSetField(tif, TIFFTAG_GPSIFD, std::uint64_t{0});
  return ok;
}

// One row of `bitmap` as libtiff takes it for `layout` (samples in host order).
void PackRow(const Bitmap& bitmap, int y, Layout layout, std::vector<std::uint32_t>* argb, std::uint8_t* out) {
  const int width = bitmap.Width();
  const std::uint8_t* in = bitmap.Row(y);
  switch (layout) {
    case Layout::kPalette:
    case Layout::kGrey16:
      std::memcpy(out, in, RowBytes(static_cast<std::uint32_t>(width), bitmap.Format()));
      return;
    case Layout::kRgb16:
    case Layout::kRgba16: {
      const int n = layout == Layout::kRgb16 ? 3 : 4;
      const auto* src = reinterpret_cast<const std::uint16_t*>(in);
      auto* dst = reinterpret_cast<std::uint16_t*>(out);
      for (int x = 0; x < width; ++x, src += n, dst += n) {
        dst[0] = src[2]; dst[1] = src[1]; dst[2] = src[0];
        if (n == 4) dst[3] = src[3];
      }
      return;
    }
    case Layout::kRgb8:
    case Layout::kRgba8:
      if (bitmap.Format() == kPixelFormat32bppPARGB) {  // keep the premultiplied bytes as they are
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
          out[0] = in[2]; out[1] = in[1]; out[2] = in[0]; out[3] = in[3];
        }
        return;
      }
      ReadRowArgb(bitmap, y, 0, width, argb->data());
      for (int x = 0; x < width; ++x) {
        const std::uint32_t c = (*argb)[static_cast<std::size_t>(x)];
        *out++ = static_cast<std::uint8_t>(c >> 16);
        *out++ = static_cast<std::uint8_t>(c >> 8);
        *out++ = static_cast<std::uint8_t>(c);
        if (layout == Layout::kRgba8) *out++ = static_cast<std::uint8_t>(c >> 24);
      }
      return;
  }
}

}  // namespace

Status EncodeTiff(const Bitmap& bitmap, const EncoderParameters*, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  try {
    std::vector<std::uint8_t> bytes;
    const ImageMetadata& metadata = bitmap.Metadata();
    const ExifSubIfds sub_ifds = UsableSubIfds(metadata.exif);
    const bool exif = sub_ifds.exif || sub_ifds.gps;
    {
      TiffMemory memory;
      memory.sink = &bytes;
      // The file takes the EXIF block's byte order, so its values need no swapping.
      const bool big_endian = exif && !IsLittleEndianTiff(metadata.exif.data(), metadata.exif.size());
      TiffHandle tif = OpenTiffMemory(&memory, big_endian ? "wb" : "wl");
      if (!tif) return Status::GenericError;
      const Layout layout = ChooseLayout(bitmap);
      if (!SetFields(tif.get(), bitmap, layout, sub_ifds)) return Status::GenericError;
      std::vector<std::uint32_t> argb(static_cast<std::size_t>(bitmap.Width()));
      std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.Width()) * 8);
      for (int y = 0; y < bitmap.Height(); ++y) {
        PackRow(bitmap, y, layout, &argb, row.data());
        if (TIFFWriteScanline(tif.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0) return Status::GenericError;
      }
      if (!TIFFWriteDirectory(tif.get())) return Status::GenericError;
    }  // closing the handle flushes what libtiff still holds
    if (exif && !AppendSubIfds(metadata.exif, &bytes)) return Status::GenericError;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
      return Status::Win32Error;
    }
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
