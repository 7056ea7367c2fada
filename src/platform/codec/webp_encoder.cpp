// WebP encoding with libwebp: lossy at quality 92 by default, lossless (keeping even the colour
// of fully transparent pixels) when the parameters ask for it or for quality 100. Alpha is
// written only for bitmaps that have it. The ICC profile, EXIF and XMP go into their chunks
// through libwebpmux; the resolution into EXIF. A bitmap with further frames is written as an animation
// (webp_animation_encoder.cpp).
#include <algorithm>
#include <new>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"
#include "platform/codec/webp_support.h"

namespace codec {

namespace {

constexpr int kDefaultQuality = 92;

struct WriterOwner {
  WebPMemoryWriter writer;
  ~WriterOwner() { WebPMemoryWriterClear(&writer); }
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
                 WebpDataOwner* out) {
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

bool WebpConfigFor(const EncoderParameters* parameters, bool lossless_by_default, WebPConfig* config) {
  const bool asked = parameters != nullptr && parameters->quality >= 0;
  const int quality = asked ? std::min(parameters->quality, 100) : kDefaultQuality;
  if (!WebPConfigInit(config)) return false;
  const bool lossless_asked = quality == 100 || (parameters != nullptr && parameters->lossless);
  if (lossless_asked || (!asked && lossless_by_default)) {
    config->lossless = 1;
    config->exact = lossless_asked;
    config->quality = 75;  // effort, for lossless
  } else {
    config->quality = static_cast<float>(quality);
  }
  config->method = 4;
  return true;
}

bool ImportWebpPicture(const Bitmap& bitmap, WebPPicture* picture) {
  // Straight ARGB rows are B, G, R, A bytes in memory: what the BGRA import takes.
  const std::size_t width = static_cast<std::size_t>(bitmap.Width());
  std::vector<std::uint32_t> argb(width * static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    ReadRowArgb(bitmap, y, 0, bitmap.Width(), argb.data() + static_cast<std::size_t>(y) * width);
  }
  picture->width = bitmap.Width();
  picture->height = bitmap.Height();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(argb.data());
  const int stride = static_cast<int>(width * 4);
  return HasAlpha(bitmap) ? WebPPictureImportBGRA(picture, bytes, stride)
                          : WebPPictureImportBGRX(picture, bytes, stride);
}

Status WriteWebpFile(const Bitmap& bitmap, const WebPData& image, std::FILE* file) {
  WebPData result = image;
  WebpDataOwner assembled;
  // The resolution has no place in WebP but EXIF, where it goes even for a picture without
  // an EXIF block of its own.
  const std::vector<std::uint8_t> exif = ExifForOutput(bitmap.Metadata(), true);
  if (!bitmap.Metadata().Empty() || !exif.empty()) {
    if (!AddMetadata(bitmap.Metadata(), exif, image, &assembled)) return Status::GenericError;
    result = assembled.data;
  }
  if (std::fwrite(result.bytes, 1, result.size, file) != result.size || std::fflush(file) != 0) {
    return Status::Win32Error;
  }
  return Status::Ok;
}

Status EncodeWebp(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  if (bitmap.Width() > WEBP_MAX_DIMENSION || bitmap.Height() > WEBP_MAX_DIMENSION) return Status::ValueOverflow;
  if (bitmap.Metadata().animation_dropped) return Status::OutOfMemory;
  try {
    if (!bitmap.Frames().empty()) return EncodeWebpAnimation(bitmap, parameters, file);
    WebPConfig config;
    if (!WebpConfigFor(parameters, false, &config)) return Status::GenericError;
    WebpPictureOwner owner;
    if (!WebPPictureInit(&owner.picture)) return Status::GenericError;
    WebPPicture& picture = owner.picture;
    picture.use_argb = config.lossless;
    if (!ImportWebpPicture(bitmap, &picture)) return Status::OutOfMemory;

    WriterOwner writer;
    WebPMemoryWriterInit(&writer.writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer.writer;
    if (!WebPEncode(&config, &picture)) {
      return picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? Status::OutOfMemory : Status::GenericError;
    }
    return WriteWebpFile(bitmap, WebPData{writer.writer.mem, writer.writer.size}, file);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
