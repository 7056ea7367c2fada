// What the GIF decoders, encoders and the header read share: giflib's readers and writers over
// our memory and streams, the owners of its objects, and the walk over a file's blocks that
// counts its frames before anything is decoded. Internal to the codec layer.
#pragma once

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/codec/status.h"

namespace codec {

// An LZW code is at least two bits wide and stands for at most 4096 pixels (the longest string
// the code table can hold): a file's bytes hold at most 8 / 2 × 4096 pixels each.
inline constexpr std::uint64_t kLzwPixelsPerByte = 8 / 2 * 4096;

// The bytes DGifOpen reads, from memory.
struct GifMemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};
int ReadGifFromMemory(GifFileType* gif, GifByteType* out, int length);

// EGifOpen's writer onto the std::FILE in UserData.
int WriteGifToFile(GifFileType* gif, const GifByteType* data, int length);

struct GifDecoderCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
struct GifEncoderCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};
struct GifMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The current frame's colour map as a palette (local, else global); a file without any map gets
// a grey ramp.
ColorPalette GifFramePalette(const GifFileType& gif);

// A colour map of the opaque 0xFFRRGGBB entries of `palette`, grown to the power of two (at least
// two) that GIF colour maps hold, the extra entries black; *bits receives its bits per index.
// Null without memory.
std::unique_ptr<ColorMapObject, GifMapDeleter> GifColorMap(const std::vector<std::uint32_t>& palette, int* bits);

// One frame as a GIF file's blocks describe it, its control block included.
struct GifFrameLayout {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  int transparent = -1;          // the transparent index; -1: none
  int disposal = 0;              // 2: cleared after it is shown, 3: the canvas put back as it was
  int delay_cs = 0;              // display time in hundredths of a second
  std::uint64_t data_bytes = 0;  // its LZW data, sub-block headers left out
};

struct GifLayout {
  std::uint32_t screen_width = 0, screen_height = 0;
  int loop_count = 1;  // plays, as in ImageMetadata: 0 without end; 1 without a loop block
  // Every frame whose blocks are all there, in file order, up to the trailer, the end of the file
  // or the first block that is not a GIF block, and no more than kMaxFrames + 1.
  std::vector<GifFrameLayout> frames;
};

// Reads `count` bytes at `offset` into `out`; false when they are not all there.
using GifBytes = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

// Walks the blocks of the GIF file that `read` gives, without decoding any frame: every read is
// checked and moves forward, so the walk ends with the file. A loop block (NETSCAPE2.0 or
// ANIMEXTS1.0) that asks for n repeats means n + 1 plays, 0 without end. False when the screen
// descriptor cannot be read. Throws std::bad_alloc when memory runs out.
bool ReadGifLayout(const GifBytes& read, GifLayout* out);

// The canvas the decoder composes frames on: the logical screen, grown to hold the first frame
// where that passes its edge, as viewers do. Zero when there is no frame.
void GifCanvasSize(const GifLayout& layout, std::uint64_t* width, std::uint64_t* height);

// The frames of an animated GIF (`layout` read from the same bytes, at least two frames that fit
// FitsAnimationBudget on the canvas) composed as viewers show them: each frame drawn over the
// canvas left by the one before (after its disposal: kept, cleared to transparent, or put back),
// clipped to the canvas, as 32-bit ARGB, with the delays and loop count in the first frame's
// metadata. Decoding stops at a frame whose data is damaged, keeping those before it. Ok with at
// least two frames; GenericError with fewer (the caller decodes the first frame alone);
// OutOfMemory.
Status DecodeGifAnimation(const std::uint8_t* data, std::size_t size, const GifLayout& layout,
                          std::unique_ptr<Bitmap>* out);

// Writes `first` and its Frames() as an animated GIF89a: each frame quantised to a colour map of
// its own, the delays in hundredths of a second and a NETSCAPE2.0 loop block unless it plays once.
// A frame is written as the rectangle where it differs from the frame before, its unchanged
// pixels transparent, over the frame before left in place; one whose transparent pixels must
// show through where the frame before showed colour is written whole after that frame was
// cleared.
Status EncodeGifAnimation(const Bitmap& first, std::FILE* file);

}  // namespace codec
