// GIF decoding with giflib. A still picture (one frame) is laid on the logical screen at its
// offset: a frame that covers the whole screen and has no transparent index stays 8-bit indexed
// with its colour map (local, else global); otherwise the result is 32-bit ARGB with the
// transparent index and the uncovered screen fully transparent, as viewers show it. Interlaced
// frames are put back in order. An animation gives all its frames (gif_animation_decoder.cpp)
// when they fit the decode budget together, else its first frame alone, marked as such.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/gif_support.h"

namespace codec {

namespace {

// The first frame alone, as a still picture.
Status DecodeFirstFrame(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  GifMemoryReader reader{data, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifDecoderCloser> gif(DGifOpen(&reader, ReadGifFromMemory, &error));
  if (!gif) return error == D_GIF_ERR_NOT_ENOUGH_MEM ? Status::OutOfMemory : Status::GenericError;

  // Walk the records up to the first image, keeping the transparent index of its control block.
  // Every call consumes input, so the walk ends at the latest when the data does.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return Status::GenericError;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type == TERMINATE_RECORD_TYPE) return Status::GenericError;  // no image at all
    if (type != EXTENSION_RECORD_TYPE) return Status::GenericError;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return Status::GenericError;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return Status::GenericError;
    }
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Status::GenericError;

  const GifImageDesc& frame = gif->Image;
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) return Status::GenericError;
  // The screen grows to hold a frame that passes its edge, as viewers do.
  const std::uint64_t canvas_width = std::max<std::uint64_t>(std::uint64_t(gif->SWidth), std::uint64_t(frame.Left) + frame.Width);
  const std::uint64_t canvas_height = std::max<std::uint64_t>(std::uint64_t(gif->SHeight), std::uint64_t(frame.Top) + frame.Height);
  const bool covers = frame.Left == 0 && frame.Top == 0 && std::uint64_t(frame.Width) == canvas_width &&
                      std::uint64_t(frame.Height) == canvas_height;
  const ColorPalette palette = GifFramePalette(*gif);
  const bool indexed = covers && (transparent < 0 || std::uint32_t(transparent) >= palette.Count);
  const PixelFormat format = indexed ? kPixelFormat8bppIndexed : kPixelFormat32bppARGB;
  if (!FitsDecodeBudget(canvas_width, canvas_height, format)) return Status::ValueOverflow;
  // A frame that the file's bytes cannot code is refused before the screen's memory is taken.
  if (std::uint64_t(frame.Width) * std::uint64_t(frame.Height) > kLzwPixelsPerByte * size) return Status::GenericError;

  std::unique_ptr<Bitmap> bitmap;
  Status status = Bitmap::Create(static_cast<int>(canvas_width), static_cast<int>(canvas_height), format, &bitmap);
  if (status != Status::Ok) return status;
  if (indexed) bitmap->SetPalette(palette);

  std::vector<GifPixelType> line;
  try {
    line.resize(static_cast<std::size_t>(frame.Width));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  auto place = [&](int y) {
    std::uint8_t* row = bitmap->Row(frame.Top + y);
    if (indexed) {
      std::memcpy(row, line.data(), line.size());
      return;
    }
    auto* argb = reinterpret_cast<std::uint8_t*>(row) + static_cast<std::size_t>(frame.Left) * 4;
    for (int x = 0; x < frame.Width; ++x, argb += 4) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent) continue;
      // An index past the colour map shows black.
      const std::uint32_t c = std::uint32_t(index) < palette.Count ? palette.Entries[index] : 0xFF000000u;
      argb[0] = static_cast<std::uint8_t>(c);
      argb[1] = static_cast<std::uint8_t>(c >> 8);
      argb[2] = static_cast<std::uint8_t>(c >> 16);
      argb[3] = 0xFF;
    }
  };
  if (frame.Interlace) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return Status::GenericError;
        place(y);
      }
    }
  } else {
    for (int y = 0; y < frame.Height; ++y) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return Status::GenericError;
      place(y);
    }
  }
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace

Status DecodeGif(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  try {
    // The blocks are walked first, so that an animation's frames are counted against the
    // budget before any of them takes memory.
    GifLayout layout;
    const bool laid = ReadGifLayout(
        [data, size](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
          if (offset > size || count > size - offset) return false;
          std::memcpy(into, data + offset, count);
          return true;
        },
        &layout);
    bool dropped = false;
    if (laid && layout.frames.size() >= 2) {
      std::uint64_t width = 0, height = 0;
      GifCanvasSize(layout, &width, &height);
      if (FitsAnimationBudget(width, height, layout.frames.size())) {
        const Status status = DecodeGifAnimation(data, size, layout, out);
        // A second frame already damaged leaves the first as a still picture.
        if (status != Status::GenericError) return status;
      } else {
        dropped = true;
      }
    }
    const Status status = DecodeFirstFrame(data, size, out);
    if (status == Status::Ok && dropped) (*out)->Metadata().animation_dropped = true;
    return status;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
