// WebP encoding with libwebp: lossy at quality 92 by default, lossless (keeping even the colour
// of fully transparent pixels) when the parameters ask for it or for quality 100. Alpha is written only for
// bitmaps that have it. The ICC profile, EXIF and XMP go into their chunks through libwebpmux; the
// resolution into EXIF.
#include <algorithm>
#include <new>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

namespace {

constexpr int kDefaultQuality = 92;

struct PictureOwner {
  WebPPicture picture;
  ~PictureOwner() { WebPPictureFree(&picture); }
};
struct WriterOwner {
  WebPMemoryWriter writer;
  ~WriterOwner() { WebPMemoryWriterClear(&writer); }
};
struct DataOwner {
  WebPData data;
  ~DataOwner() { WebPDataClear(&data); }
};
struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

bool HasAlpha(const Bitmap& bitmap) {
  if (IsAlphaPixelFormat(bitmap.Format())) return true;
  return IsIndexedPixelFormat(bitmap.Format()) && (bitmap.Palette().Flags & ColorPalette::kHasAlpha);
}

// Puts the metadata chunks around the encoded `image`; false when libwebpmux refuses.
bool AddMetadata(const ImageMetadata& metadata, const std::vector<std::uint8_t>& exif, const WebPData& image,
                 DataOwner* out) {
  std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&image, 0));
  if (!mux) return false;
  auto set = [&mux](const char* fourcc, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return true;
    const WebPData chunk{bytes.data(), bytes.size()};
    return WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) == WEBP_MUX_OK;
  };
  if (!set("ICCP", metadata.icc) || !set("EXIF", exif) || !set("XMP ", metadata.xmp)) return false;
  return WebPMuxAssemble(mux.get(), &out->data) == WEBP_MUX_OK;
}

}  // namespace

Status EncodeWebp(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  if (bitmap.Width() > WEBP_MAX_DIMENSION || bitmap.Height() > WEBP_MAX_DIMENSION) return Status::ValueOverflow;
  int quality = kDefaultQuality;
  if (parameters != nullptr && parameters->quality >= 0) quality = std::min(parameters->quality, 100);
  try {
    WebPConfig config;
    if (!WebPConfigInit(&config)) return Status::GenericError;
    if (quality == 100 || (parameters != nullptr && parameters->lossless)) {
      config.lossless = 1;
      config.exact = 1;
      config.quality = 75;  // effort, for lossless
    } else {
      config.quality = static_cast<float>(quality);
    }
    config.method = 4;

    // Straight ARGB rows are B, G, R, A bytes in memory: what the BGRA import takes.
    const std::size_t width = static_cast<std::size_t>(bitmap.Width());
    std::vector<std::uint32_t> argb(width * static_cast<std::size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) {
      ReadRowArgb(bitmap, y, 0, bitmap.Width(), argb.data() + static_cast<std::size_t>(y) * width);
    }
    PictureOwner owner;
    if (!WebPPictureInit(&owner.picture)) return Status::GenericError;
    WebPPicture& picture = owner.picture;
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    picture.use_argb = config.lossless;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(argb.data());
    const int stride = static_cast<int>(width * 4);
    const int imported = HasAlpha(bitmap) ? WebPPictureImportBGRA(&picture, bytes, stride)
                                          : WebPPictureImportBGRX(&picture, bytes, stride);
    if (!imported) return Status::OutOfMemory;

    WriterOwner writer;
    WebPMemoryWriterInit(&writer.writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer.writer;
    if (!WebPEncode(&config, &picture)) {
      return picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? Status::OutOfMemory : Status::GenericError;
    }
    WebPData result{writer.writer.mem, writer.writer.size};
    DataOwner assembled{{nullptr, 0}};
    // The resolution has no place in WebP but EXIF, where it goes even for a picture without
    // an EXIF block of its own.
    const std::vector<std::uint8_t> exif = ExifForOutput(bitmap.Metadata(), true);
    if (!bitmap.Metadata().Empty() || !exif.empty()) {
      if (!AddMetadata(bitmap.Metadata(), exif, result, &assembled)) return Status::GenericError;
      result = assembled.data;
    }
    if (std::fwrite(result.bytes, 1, result.size, file) != result.size || std::fflush(file) != 0) {
      return Status::Win32Error;
    }
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
