// WebP decoding with libwebp: still files (lossy or lossless) as 32-bit ARGB when they carry
// alpha, else 24-bit RGB; animated files give their first frame, composed on the canvas, as
// 32-bit ARGB. The ICCP, EXIF and XMP chunks are kept; the resolution comes from EXIF, the only
// place WebP has for it.
#include <cstring>
#include <new>

#include <webp/decode.h>
#include <webp/demux.h>

#include "platform/codec/format_codecs.h"
#include "platform/codec/metadata_exif.h"

namespace codec {

namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

void ReadMetadata(const std::uint8_t* data, std::size_t size, ImageMetadata* metadata) {
  const WebPData whole{data, size};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
  if (!demux) return;  // a simple file or a damaged container: no metadata to find
  auto chunk = [&demux](const char* fourcc, std::vector<std::uint8_t>* out) {
    WebPChunkIterator it;
    if (WebPDemuxGetChunk(demux.get(), fourcc, 1, &it)) {
      out->assign(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
      WebPDemuxReleaseChunkIterator(&it);
    }
  };
  chunk("ICCP", &metadata->icc);
  chunk("EXIF", &metadata->exif);
  chunk("XMP ", &metadata->xmp);
  // Some writers keep the JPEG APP1 marker text in front of the EXIF block.
  if (metadata->exif.size() >= 6 && std::memcmp(metadata->exif.data(), "Exif\0\0", 6) == 0) {
    metadata->exif.erase(metadata->exif.begin(), metadata->exif.begin() + 6);
  }
  if (!metadata->exif.empty()) metadata->orientation = ExifOrientation(metadata->exif.data(), metadata->exif.size());
  FillResolutionFromExif(metadata);
}

Status DecodeFirstFrame(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  const WebPData whole{data, size};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return Status::GenericError;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  WebPAnimInfo info;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&whole, &options));
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return Status::GenericError;
  if (!FitsDecodeBudget(info.canvas_width, info.canvas_height, kPixelFormat32bppARGB)) return Status::ValueOverflow;
  std::unique_ptr<Bitmap> bitmap;
  const Status status = Bitmap::Create(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height),
                                       kPixelFormat32bppARGB, &bitmap);
  if (status != Status::Ok) return status;
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) return Status::GenericError;
  const std::size_t row_bytes = std::size_t{info.canvas_width} * 4;
  for (int y = 0; y < bitmap->Height(); ++y) std::memcpy(bitmap->Row(y), canvas + row_bytes * y, row_bytes);
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace

Status DecodeWebp(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  try {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return Status::GenericError;
    std::unique_ptr<Bitmap> bitmap;
    if (features.has_animation) {
      const Status status = DecodeFirstFrame(data, size, &bitmap);
      if (status != Status::Ok) return status;
    } else {
      const PixelFormat format = features.has_alpha ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
      if (!FitsDecodeBudget(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                            format)) {
        return Status::ValueOverflow;
      }
      const Status status = Bitmap::Create(features.width, features.height, format, &bitmap);
      if (status != Status::Ok) return status;
      const std::size_t bytes = static_cast<std::size_t>(bitmap->Stride()) * static_cast<std::size_t>(bitmap->Height());
      const std::uint8_t* done =
          features.has_alpha ? WebPDecodeBGRAInto(data, size, bitmap->Scan0(), bytes, bitmap->Stride())
                             : WebPDecodeBGRInto(data, size, bitmap->Scan0(), bytes, bitmap->Stride());
      if (done == nullptr) return Status::GenericError;
    }
    ReadMetadata(data, size, &bitmap->Metadata());
    bitmap->Metadata().lossy = features.format != 2;  // 2: lossless throughout
    *out = std::move(bitmap);
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
