// WebP decoding with libwebp: still files (lossy or lossless) as 32-bit ARGB when they carry
// alpha, else 24-bit RGB; animated files give every frame composed on the canvas by libwebp's
// animation decoder, as 32-bit ARGB, when they fit the decode budget together, and their first
// frame alone (marked as such) when they do not. The ICCP, EXIF and XMP chunks are kept; the
// resolution comes from EXIF, the only place WebP has for it.
#include <cstring>
#include <new>
#include <vector>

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

// The frames of an animation as libwebp composes them, or with `first_only` its first frame
// alone; a first frame without others is a still picture.
Status DecodeFrames(const WebPData& whole, bool first_only, std::unique_ptr<Bitmap>* out) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return Status::GenericError;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  WebPAnimInfo info;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&whole, &options));
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return Status::GenericError;
  if (!FitsDecodeBudget(info.canvas_width, info.canvas_height, kPixelFormat32bppARGB)) return Status::ValueOverflow;
  const std::size_t row_bytes = std::size_t{info.canvas_width} * 4;
  std::vector<std::unique_ptr<Bitmap>> decoded;
  std::vector<int> delays;
  std::uint32_t before = 0;
  const std::uint32_t wanted = first_only ? 1 : info.frame_count;
  while (decoded.size() < wanted) {
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // A damaged frame ends the animation there, keeping the frames before it.
    if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || canvas == nullptr) break;
    std::unique_ptr<Bitmap> bitmap;
    const Status status = Bitmap::Create(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height),
                                         kPixelFormat32bppARGB, &bitmap);
    if (status != Status::Ok) return status;
    for (int y = 0; y < bitmap->Height(); ++y) std::memcpy(bitmap->Row(y), canvas + row_bytes * y, row_bytes);
    decoded.push_back(std::move(bitmap));
    // The decoder gives each frame's end time, which may wrap past the largest int over a long
    // animation; a frame's own time (at most 24 bits) is the difference all the same.
    delays.push_back(static_cast<int>(static_cast<std::uint32_t>(timestamp) - before));
    before = static_cast<std::uint32_t>(timestamp);
  }
  if (decoded.empty()) return Status::GenericError;
  std::unique_ptr<Bitmap> first = std::move(decoded.front());
  if (decoded.size() > 1) {
    decoded.erase(decoded.begin());
    first->Frames() = std::move(decoded);
    first->Metadata().frame_delays_ms = std::move(delays);
    first->Metadata().loop_count = static_cast<int>(info.loop_count);
  }
  *out = std::move(first);
  return Status::Ok;
}

// Whether any frame of the animation is lossy-coded.
bool AnyFrameLossy(const WebPDemuxer* demux, std::uint32_t frames) {
  for (std::uint32_t n = 1; n <= frames; ++n) {
    WebPIterator it;
    if (!WebPDemuxGetFrame(demux, static_cast<int>(n), &it)) return true;
    WebPBitstreamFeatures features;
    const bool lossless =
        WebPGetFeatures(it.fragment.bytes, it.fragment.size, &features) == VP8_STATUS_OK && features.format == 2;
    WebPDemuxReleaseIterator(&it);
    if (!lossless) return true;
  }
  return false;
}

// An animated file: its frames counted against the budget before any is decoded.
Status DecodeAnimation(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  const WebPData whole{data, size};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
  if (!demux) return Status::GenericError;
  const std::uint32_t frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
  const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  if (!FitsDecodeBudget(width, height, kPixelFormat32bppARGB)) return Status::ValueOverflow;
  const bool dropped = frames >= 2 && !FitsAnimationBudget(width, height, frames);
  const Status status = DecodeFrames(whole, dropped, out);
  if (status != Status::Ok) return status;
  (*out)->Metadata().animation_dropped = dropped;
  if (!(*out)->Frames().empty()) (*out)->Metadata().lossy = AnyFrameLossy(demux.get(), frames);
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
      const Status status = DecodeAnimation(data, size, &bitmap);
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
    // 2: lossless throughout; an animation's frames were looked at one by one.
    if (bitmap->Frames().empty()) bitmap->Metadata().lossy = features.format != 2;
    *out = std::move(bitmap);
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
