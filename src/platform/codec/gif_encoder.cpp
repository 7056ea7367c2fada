// GIF encoding with giflib (GIF89a). A still picture: indexed bitmaps are written with their own
// palette; a palette entry with alpha below 128 becomes the transparent index (the first such
// entry; GIF has only one). Other bitmaps are quantised (gif_quantize.h), pixels with alpha
// below 128 sharing one transparent index. A bitmap with further frames is written as an
// animation (gif_animation_encoder.cpp).
#include <algorithm>
#include <new>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/gif_quantize.h"
#include "platform/codec/gif_support.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

namespace {

// The indexes of an indexed bitmap, one byte per pixel, and its palette.
QuantizedImage FromIndexed(const Bitmap& bitmap) {
  QuantizedImage image;
  const ColorPalette& palette = bitmap.Palette();
  // Entries keep their positions, so the pixel indexes need no remapping. Without the kHasAlpha
  // flag the alpha bytes are ignored: a palette whose entries all carry alpha 0 is then written
  // fully opaque.
  for (std::uint32_t i = 0; i < palette.Count; ++i) {
    const std::uint32_t c = palette.Entries[i];
    if (image.transparent < 0 && (palette.Flags & ColorPalette::kHasAlpha) && (c >> 24) < 128) {
      image.transparent = static_cast<int>(i);
    }
    image.palette.push_back(c | 0xFF000000u);
  }
  const int bits = GetPixelFormatSize(bitmap.Format());
  const std::size_t width = static_cast<std::size_t>(bitmap.Width());
  image.indexes.resize(width * static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.Row(y);
    std::uint8_t* out = image.indexes.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t bit = x * static_cast<std::size_t>(bits);
      // Pixels are packed from the high bits down, and at 1, 2, 4 or 8 bits none straddles a byte.
      // At 4 bits, x = 3 gives bit 12: byte 1, shift 8 - 4 - 4 = 0, the low nibble; x = 2 gives
      // shift 4, the high one.
      out[x] = static_cast<std::uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
    }
  }
  return image;
}

// Also takes indexed bitmaps whose palette is empty. The rows are gathered without padding, as
// Quantize expects width * height values in one run.
QuantizedImage FromTruecolour(const Bitmap& bitmap) {
  const std::size_t width = static_cast<std::size_t>(bitmap.Width());
  std::vector<std::uint32_t> argb(width * static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    ReadRowArgb(bitmap, y, 0, bitmap.Width(), argb.data() + static_cast<std::size_t>(y) * width);
  }
  return Quantize(argb, bitmap.Width(), bitmap.Height());
}

Status Write(const QuantizedImage& image, int width, int height, std::FILE* file) {
  int bits = 1;
  const std::unique_ptr<ColorMapObject, GifMapDeleter> map = GifColorMap(image.palette, &bits);
  if (!map) return Status::OutOfMemory;

  int error = 0;
  std::unique_ptr<GifFileType, GifEncoderCloser> gif(EGifOpen(file, WriteGifToFile, &error));
  if (!gif) return Status::GenericError;
  EGifSetGifVersion(gif.get(), true);
  // The picture's only colour map goes in as the global one, which is why the image descriptor
  // below passes null for a local map.
  if (EGifPutScreenDesc(gif.get(), width, height, bits, 0, map.get()) == GIF_ERROR) return Status::Win32Error;
  // A control block applies to the image that follows it, so it has to go out before the image
  // descriptor.
  if (image.transparent >= 0) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = image.transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
      return Status::Win32Error;
    }
  }
  if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) return Status::Win32Error;
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    // EGifPutLine wants a mutable buffer, so each row is copied out of the const image.
    std::copy_n(image.indexes.data() + static_cast<std::size_t>(y) * line.size(), line.size(), line.data());
    if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR) return Status::Win32Error;
  }
  // Released first so that the deleter does not close it a second time. The close is made by hand
  // because it writes the trailer and can fail, and the deleter, which serves the early returns,
  // drops that error.
  GifFileType* done = gif.release();
  if (EGifCloseFile(done, &error) == GIF_ERROR) return Status::Win32Error;
  // Bytes may still sit in the stdio buffer, so a full disk can show up only here. The stream
  // itself stays open for the caller.
  return std::fflush(file) == 0 ? Status::Ok : Status::Win32Error;
}

}  // namespace

Status EncodeGif(const Bitmap& bitmap, const EncoderParameters*, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  // GIF stores the screen size in 16-bit fields: 65535 still fits, 65536 does not.
  if (bitmap.Width() > 65535 || bitmap.Height() > 65535) return Status::ValueOverflow;
  // The decoder sets this mark when it kept only the first frame of an animation; writing the
  // bitmap would pass that one frame off as the whole.
  if (bitmap.Metadata().animation_dropped) return Status::OutOfMemory;
  try {
    if (!bitmap.Frames().empty()) return EncodeGifAnimation(bitmap, file);
    const bool indexed = IsIndexedPixelFormat(bitmap.Format()) && bitmap.Palette().Count > 0;
    const QuantizedImage image = indexed ? FromIndexed(bitmap) : FromTruecolour(bitmap);
    return Write(image, bitmap.Width(), bitmap.Height(), file);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
