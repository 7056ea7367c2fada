// Animated WebP output through libwebpmux's animation encoder, frame by frame at the times the
// delays give.
#include <webp/mux.h>

#include <algorithm>
#include <new>

#include "platform/codec/webp_support.h"

namespace codec {

namespace {

struct AnimEncoderDeleter {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// The longest time one WebP frame can show, in milliseconds (24 bits), and the most plays.
constexpr std::uint32_t kMaxDuration = (1u << 24) - 1;
constexpr int kMaxLoopCount = 65535;

}  // namespace

Status EncodeWebpAnimation(const Bitmap& first, const EncoderParameters* parameters, std::FILE* file) {
  const int width = first.Width(), height = first.Height();
  for (const auto& frame : first.Frames()) {
    if (!frame || frame->Width() != width || frame->Height() != height) return Status::InvalidParameter;
  }
  const ImageMetadata& metadata = first.Metadata();
  WebPConfig config;
  if (!WebpConfigFor(parameters, !metadata.lossy, &config)) return Status::GenericError;

  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return Status::GenericError;
  options.anim_params.loop_count = std::clamp(metadata.loop_count, 0, kMaxLoopCount);
  std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder(WebPAnimEncoderNew(width, height, &options));
  if (!encoder) return Status::OutOfMemory;

  // Times in milliseconds from the start; libwebp takes their differences, so they may wrap.
  std::uint32_t timestamp = 0;
  const std::size_t count = 1 + first.Frames().size();
  for (std::size_t index = 0; index < count; ++index) {
    const Bitmap& frame = index == 0 ? first : *first.Frames()[index - 1];
    WebpPictureOwner owner;
    if (!WebPPictureInit(&owner.picture)) return Status::GenericError;
    owner.picture.use_argb = 1;  // the animation encoder works in ARGB
    if (!ImportWebpPicture(frame, &owner.picture)) return Status::OutOfMemory;
    if (!WebPAnimEncoderAdd(encoder.get(), &owner.picture, static_cast<int>(timestamp), &config)) {
      return owner.picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ? Status::OutOfMemory : Status::GenericError;
    }
    const int delay = index < metadata.frame_delays_ms.size() ? metadata.frame_delays_ms[index] : 0;
    timestamp += std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::max(delay, 0)), 0, kMaxDuration);
  }
  // The time at which the last frame ends.
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(timestamp), nullptr)) return Status::GenericError;
  WebpDataOwner animation;
  if (!WebPAnimEncoderAssemble(encoder.get(), &animation.data)) return Status::GenericError;
  return WriteWebpFile(first, animation.data, file);
}

}  // namespace codec
