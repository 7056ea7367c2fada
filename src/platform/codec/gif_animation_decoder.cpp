// The frames of an animated GIF, composed on one canvas as viewers show them. Disposal 2 clears
// the frame's rectangle to transparent (what browsers do, rather than painting the background
// colour), disposal 3 puts back what the rectangle held before the frame was drawn, every other
// value keeps the frame in place.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/codec/gif_support.h"

namespace codec {

namespace {

constexpr int kRestorePrevious = 3;
constexpr int kRestoreBackground = 2;

// The part of a frame that lies on the canvas, in canvas pixels.
struct Clip {
  std::size_t left = 0, top = 0, width = 0, height = 0;
};

Clip ClipToCanvas(const GifFrameLayout& frame, std::size_t canvas_width, std::size_t canvas_height) {
  Clip clip;
  if (frame.left >= canvas_width || frame.top >= canvas_height) return clip;
  clip.left = frame.left;
  clip.top = frame.top;
  clip.width = std::min<std::size_t>(frame.width, canvas_width - frame.left);
  clip.height = std::min<std::size_t>(frame.height, canvas_height - frame.top);
  return clip;
}

// Reads the image whose descriptor giflib has just read into `canvas` (straight ARGB bytes B, G,
// R, A, `stride` bytes a row): pixels of the transparent index are left as they are, indexes past
// the colour map show black. False when its data is damaged.
bool DrawFrame(GifFileType* gif, const GifFrameLayout& frame, const Clip& clip, std::uint8_t* canvas,
               std::size_t stride, std::vector<GifPixelType>& line) {
  const ColorPalette palette = GifFramePalette(*gif);
  line.resize(frame.width);
  auto place = [&](std::size_t y) {
    if (y >= clip.height) return;
    std::uint8_t* out = canvas + (clip.top + y) * stride + clip.left * 4;
    for (std::size_t x = 0; x < clip.width; ++x, out += 4) {
      const int index = line[x];
      if (index == frame.transparent) continue;
      const std::uint32_t c = std::uint32_t(index) < palette.Count ? palette.Entries[index] : 0xFF000000u;
      out[0] = static_cast<std::uint8_t>(c);
      out[1] = static_cast<std::uint8_t>(c >> 8);
      out[2] = static_cast<std::uint8_t>(c >> 16);
      out[3] = 0xFF;
    }
  };
  const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
  if (gif->Image.Interlace) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < height; y += kStep[pass]) {
        if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) return false;
        place(static_cast<std::size_t>(y));
      }
    }
  } else {
    for (int y = 0; y < height; ++y) {
      if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) return false;
      place(static_cast<std::size_t>(y));
    }
  }
  return true;
}

// Copies the rows of `clip` between the canvas and `saved` (clip.width * 4 bytes a row).
void CopyClip(std::uint8_t* canvas, std::size_t stride, const Clip& clip, std::vector<std::uint8_t>& saved, bool save) {
  if (save) saved.resize(clip.width * 4 * clip.height);
  for (std::size_t y = 0; y < clip.height; ++y) {
    std::uint8_t* row = canvas + (clip.top + y) * stride + clip.left * 4;
    std::uint8_t* kept = saved.data() + y * clip.width * 4;
    if (save) {
      std::memcpy(kept, row, clip.width * 4);
    } else {
      std::memcpy(row, kept, clip.width * 4);
    }
  }
}

}  // namespace

Status DecodeGifAnimation(const std::uint8_t* data, std::size_t size, const GifLayout& layout,
                          std::unique_ptr<Bitmap>* out) {
  std::uint64_t canvas_width = 0, canvas_height = 0;
  GifCanvasSize(layout, &canvas_width, &canvas_height);
  if (layout.frames.size() < 2 || !FitsAnimationBudget(canvas_width, canvas_height, layout.frames.size()))
    return Status::GenericError;
  GifMemoryReader reader{data, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifDecoderCloser> gif(DGifOpen(&reader, ReadGifFromMemory, &error));
  if (!gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? Status::OutOfMemory : Status::GenericError;

  const std::size_t width = static_cast<std::size_t>(canvas_width), height = static_cast<std::size_t>(canvas_height);
  const std::size_t stride = width * 4;
  std::vector<std::uint8_t> canvas(stride * height, 0);  // transparent before the first frame
  std::vector<std::uint8_t> saved;
  std::vector<GifPixelType> line;
  std::vector<std::unique_ptr<Bitmap>> frames;
  std::vector<int> delays;
  // The records are walked again with giflib, which decodes each image's data; the layout read
  // beforehand gives each image's control block. A damaged record ends the animation there.
  while (frames.size() < layout.frames.size()) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      bool read = DGifGetExtension(gif.get(), &code, &block) != GIF_ERROR;
      while (read && block != nullptr) read = DGifGetExtensionNext(gif.get(), &block) != GIF_ERROR;
      if (!read) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
    const GifFrameLayout& frame = layout.frames[frames.size()];
    const GifImageDesc& desc = gif->Image;
    if (desc.Left != static_cast<int>(frame.left) || desc.Top != static_cast<int>(frame.top) ||
        desc.Width != static_cast<int>(frame.width) || desc.Height != static_cast<int>(frame.height) ||
        frame.width == 0 || frame.height == 0) {
      break;
    }
    // A frame that its own bytes cannot code is damaged; refusing it here keeps the LZW work of
    // the whole file within what its bytes hold.
    if (std::uint64_t{frame.width} * frame.height > kLzwPixelsPerByte * (frame.data_bytes + 1)) break;

    const Clip clip = ClipToCanvas(frame, width, height);
    if (frame.disposal == kRestorePrevious) CopyClip(canvas.data(), stride, clip, saved, true);
    if (!DrawFrame(gif.get(), frame, clip, canvas.data(), stride, line)) break;
    // giflib keeps a record of every image it has read; only the current one is needed.
    GifFreeSavedImages(gif.get());
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;

    std::unique_ptr<Bitmap> bitmap;
    const Status made =
        Bitmap::Create(static_cast<int>(width), static_cast<int>(height), kPixelFormat32bppARGB, &bitmap);
    if (made != Status::Ok) return made;
    for (std::size_t y = 0; y < height; ++y)
      std::memcpy(bitmap->Row(static_cast<int>(y)), canvas.data() + y * stride, stride);
    frames.push_back(std::move(bitmap));
    delays.push_back(frame.delay_cs * 10);

    if (frame.disposal == kRestoreBackground) {
      for (std::size_t y = 0; y < clip.height; ++y)
        std::memset(canvas.data() + (clip.top + y) * stride + clip.left * 4, 0, clip.width * 4);
    } else if (frame.disposal == kRestorePrevious) {
      CopyClip(canvas.data(), stride, clip, saved, false);
    }
  }
  if (frames.size() < 2) return Status::GenericError;

  std::unique_ptr<Bitmap> first = std::move(frames.front());
  frames.erase(frames.begin());
  first->Frames() = std::move(frames);
  first->Metadata().frame_delays_ms = std::move(delays);
  first->Metadata().loop_count = layout.loop_count;
  *out = std::move(first);
  return Status::Ok;
}

}  // namespace codec
