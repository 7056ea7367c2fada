// Animated GIF output. GIF has one transparent index and no partial alpha: a pixel with alpha
// below 128 is transparent, any other opaque. Frames are compared as a viewer would show them
// (every transparent pixel alike, the others by their colour).
//
// A frame is written as the rectangle where it differs from the frame before, its unchanged
// pixels transparent, drawn over that frame kept in place. That cannot make a pixel transparent
// where the frame before showed colour; when a frame needs that, the frame before is written
// whole and cleared after it is shown (disposal 2), and the frame itself is written whole over
// the cleared canvas. Each step keeps the canvas equal to the frame just shown: a whole frame
// over a cleared canvas shows itself, and a partial frame changes exactly the pixels that differ.
#include <algorithm>
#include <vector>

#include "platform/codec/gif_quantize.h"
#include "platform/codec/gif_support.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

namespace {

constexpr std::uint32_t kTransparent = 0;

// Frame `index` of the animation (0 is `first` itself) as shown: transparent pixels 0, the
// others opaque.
void ShownPixels(const Bitmap& first, std::size_t index, std::vector<std::uint32_t>* out) {
  const Bitmap& frame = index == 0 ? first : *first.Frames()[index - 1];
  const std::size_t width = static_cast<std::size_t>(frame.Width());
  out->resize(width * static_cast<std::size_t>(frame.Height()));
  for (int y = 0; y < frame.Height(); ++y) {
    std::uint32_t* row = out->data() + static_cast<std::size_t>(y) * width;
    ReadRowArgb(frame, y, 0, frame.Width(), row);
    for (std::size_t x = 0; x < width; ++x) row[x] = (row[x] >> 24) < 128 ? kTransparent : row[x] | 0xFF000000u;
  }
}

// Whether `next` is transparent anywhere `shown` is not.
bool NeedsClearing(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& next) {
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (next[i] == kTransparent && shown[i] != kTransparent) return true;
  return false;
}

struct Area {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel where the two frames differ; empty when none does.
Area ChangedArea(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width,
                 int height) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) {
      if (before[row + x] == after[row + x]) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The pixels of `area` of `current`, those equal in `before` transparent (when given).
std::vector<std::uint32_t> AreaPixels(const std::vector<std::uint32_t>& current,
                                      const std::vector<std::uint32_t>* before, int width, const Area& area) {
  const std::size_t stride = static_cast<std::size_t>(width), area_width = static_cast<std::size_t>(area.width);
  std::vector<std::uint32_t> pixels(area_width * static_cast<std::size_t>(area.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(area.height); ++y) {
    for (std::size_t x = 0; x < area_width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(area.top) + y) * stride + static_cast<std::size_t>(area.left) + x;
      const bool unchanged = before != nullptr && (*before)[at] == current[at];
      pixels[y * area_width + x] = unchanged ? kTransparent : current[at];
    }
  }
  return pixels;
}

bool PutLoopBlock(GifFileType* gif, int loop_count) {
  // The block counts repeats after the first play.
  const int repeats = loop_count == 0 ? 0 : std::min(loop_count - 1, 65535);
  const GifByteType parameters[3] = {1, static_cast<GifByteType>(repeats & 0xFF),
                                     static_cast<GifByteType>(repeats >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
         EGifPutExtensionBlock(gif, 3, parameters) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

Status PutFrame(GifFileType* gif, const std::vector<std::uint32_t>& pixels, const Area& area, int disposal,
                int delay_ms) {
  const QuantizedImage image = Quantize(pixels, area.width, area.height);
  int bits = 1;
  const std::unique_ptr<ColorMapObject, GifMapDeleter> map = GifColorMap(image.palette, &bits);
  if (!map) return Status::OutOfMemory;
  GraphicsControlBlock control{};
  control.DisposalMode = disposal;
  control.DelayTime = std::clamp((std::max(delay_ms, 0) + 5) / 10, 0, 65535);
  control.TransparentColor = image.transparent >= 0 ? image.transparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
      EGifPutImageDesc(gif, area.left, area.top, area.width, area.height, false, map.get()) == GIF_ERROR) {
    return Status::Win32Error;
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(area.width));
  for (int y = 0; y < area.height; ++y) {
    std::copy_n(image.indexes.data() + static_cast<std::size_t>(y) * line.size(), line.size(), line.data());
    if (EGifPutLine(gif, line.data(), area.width) == GIF_ERROR) return Status::Win32Error;
  }
  return Status::Ok;
}

}  // namespace

Status EncodeGifAnimation(const Bitmap& first, std::FILE* file) {
  const int width = first.Width(), height = first.Height();
  for (const auto& frame : first.Frames()) {
    if (!frame || frame->Width() != width || frame->Height() != height) return Status::InvalidParameter;
  }
  const ImageMetadata& metadata = first.Metadata();
  const std::size_t count = 1 + first.Frames().size();

  int error = 0;
  std::unique_ptr<GifFileType, GifEncoderCloser> gif(EGifOpen(file, WriteGifToFile, &error));
  if (!gif) return Status::GenericError;
  EGifSetGifVersion(gif.get(), true);
  // Every frame has a colour map of its own: no global one.
  if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, nullptr) == GIF_ERROR) return Status::Win32Error;
  if (metadata.loop_count != 1 && !PutLoopBlock(gif.get(), metadata.loop_count)) return Status::Win32Error;

  // Three frames at a time: the one shown before, the one being written and the next, which
  // says whether this one is cleared after it is shown.
  std::vector<std::uint32_t> before, current, next;
  ShownPixels(first, 0, &current);
  bool cleared_before = false;
  for (std::size_t index = 0; index < count; ++index) {
    const bool last = index + 1 == count;
    if (!last) ShownPixels(first, index + 1, &next);
    const bool clear_after = !last && NeedsClearing(current, next);
    const bool whole = index == 0 || cleared_before || clear_after;
    Area area{0, 0, width, height};
    if (!whole) {
      area = ChangedArea(before, current, width, height);
      // A frame the same as the one before still keeps its time: one transparent pixel.
      if (area.width == 0) area = {0, 0, 1, 1};
    }
    const std::vector<std::uint32_t> pixels = AreaPixels(current, whole ? nullptr : &before, width, area);
    const int delay = index < metadata.frame_delays_ms.size() ? metadata.frame_delays_ms[index] : 0;
    const Status put = PutFrame(gif.get(), pixels, area, clear_after ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT, delay);
    if (put != Status::Ok) return put;
    before.swap(current);
    current.swap(next);
    cleared_before = clear_after;
  }
  GifFileType* done = gif.release();
  if (EGifCloseFile(done, &error) == GIF_ERROR) return Status::Win32Error;
  return std::fflush(file) == 0 ? Status::Ok : Status::Win32Error;
}

}  // namespace codec
