/*
 * Bridges giflib to memory buffers and stdio streams, converts colour maps to and from palettes,
 * and reads the frame structure of a GIF without decompressing pixels. The block walk takes its
 * bytes through a callback at absolute offsets, so it holds no stream position but its own.
 * Settings from a control block wait in a pending frame until an image descriptor completes it.
 * The resulting layout then yields the canvas size, which lets the decoder check its budget before
 * any frame is decoded.
 */
#include "platform/codec/gif_support.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {

// Low byte first: the bytes 0x2C 0x01 give 300.
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8 | p[0]; }

// Moves `at` past the sub-blocks that start there, up to and over the empty one, adding their
// data bytes to `bytes`. False when the file ends before the empty one.
bool SkipSubBlocks(const GifBytes& read, std::uint64_t* at, std::uint64_t* bytes) {
  // Only the length bytes are read, so data cut short is noticed when the next length byte cannot
  // be read. Lengths 5 and 0 move `at` by 6 + 1 = 7 and add 5 to `bytes`.
  for (;;) {
    std::uint8_t length = 0;
    if (!read(*at, &length, 1)) return false;
    *at += 1 + std::uint64_t{length};
    if (length == 0) return true;
    *bytes += length;
  }
}

}  // namespace

int ReadGifFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
  if (length <= 0) return 0;
  // `pos` never passes `size`, so the subtraction cannot wrap. At the end of the data the count
  // comes out short or 0, which giflib takes as a read failure.
  const std::size_t n = std::min(static_cast<std::size_t>(length), reader->size - reader->pos);
  std::memcpy(out, reader->data + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

int WriteGifToFile(GifFileType* gif, const GifByteType* data, int length) {
  if (length <= 0) return 0;
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length), file));
}

ColorPalette GifFramePalette(const GifFileType& gif) {
  const ColorMapObject* map = gif.Image.ColorMap ? gif.Image.ColorMap : gif.SColorMap;
  ColorPalette palette;
  if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) {
    palette.Count = 256;
    palette.Flags = ColorPalette::kGrayScale;
    for (std::uint32_t i = 0; i < 256; ++i) palette.Entries[i] = 0xFF000000u | i << 16 | i << 8 | i;
    return palette;
  }
  palette.Count = static_cast<std::uint32_t>(std::min(map->ColorCount, 256));
  for (std::uint32_t i = 0; i < palette.Count; ++i) {
    const GifColorType& c = map->Colors[i];
    palette.Entries[i] = 0xFF000000u | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
  }
  return palette;
}

// Five entries give 3 bits and a map of 8, the last three black; an empty palette or a single
// entry still gives 1 bit and 2 entries. GifMakeMapObject copies the colours, so the local vector
// may go away.
std::unique_ptr<ColorMapObject, GifMapDeleter> GifColorMap(const std::vector<std::uint32_t>& palette, int* bits) {
  *bits = 1;
  while ((1u << *bits) < palette.size()) ++*bits;
  std::vector<GifColorType> colours(std::size_t{1} << *bits, GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i) {
    const std::uint32_t c = palette[i];
    colours[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)};
  }
  return std::unique_ptr<ColorMapObject, GifMapDeleter>(GifMakeMapObject(1 << *bits, colours.data()));
}

bool ReadGifLayout(const GifBytes& read, GifLayout* out) {
  *out = GifLayout{};
  std::uint8_t screen[13];
  if (!read(0, screen, sizeof screen)) return false;
  out->screen_width = Le16(screen + 6);
  out->screen_height = Le16(screen + 8);
  // The header and screen descriptor take 13 bytes. Bit 7 of the packed byte announces a global
  // map and its low three bits n give 2^(n+1) entries of 3 bytes: n = 7 adds 3 << 8 = 768, so the
  // blocks start at 781.
  std::uint64_t at = 13 + ((screen[10] & 0x80) ? 3u << ((screen[10] & 7) + 1) : 0);
  // The control block before an image belongs to it; a frame without one has none.
  GifFrameLayout next;
  // One frame beyond kMaxFrames is let in, so that a file over the limit can be told from one
  // exactly at it.
  while (out->frames.size() <= kMaxFrames) {
    std::uint8_t introducer = 0;
    if (!read(at, &introducer, 1) || introducer == 0x3B) break;
    if (introducer == 0x2C) {
      std::uint8_t descriptor[10];
      if (!read(at, descriptor, sizeof descriptor)) break;
      next.left = Le16(descriptor + 1), next.top = Le16(descriptor + 3);
      next.width = Le16(descriptor + 5), next.height = Le16(descriptor + 7);
      // The descriptor, its colour map and the LZW code size.
      at += sizeof descriptor + ((descriptor[9] & 0x80) ? 3u << ((descriptor[9] & 7) + 1) : 0) + 1;
      if (!SkipSubBlocks(read, &at, &next.data_bytes)) break;  // cut short: not a frame of the file
      out->frames.push_back(next);
      next = GifFrameLayout{};
      continue;
    }
    std::uint8_t head[3];  // introducer, label, the first sub-block's length
    if (introducer != 0x21 || !read(at, head, sizeof head)) break;
    std::uint8_t body[11];
    if (head[1] == 0xF9 && head[2] == 4 && read(at + 3, body, 4)) {
      // A packed byte of 0x09 means disposal 2 with a transparent index. The values stay pending
      // across other extensions until an image takes them, and a second control block replaces
      // them.
      next.disposal = (body[0] >> 2) & 7;
      next.delay_cs = static_cast<int>(Le16(body + 1));
      next.transparent = (body[0] & 1) ? body[3] : -1;
    } else if (head[1] == 0xFF && head[2] == 11 && read(at + 3, body, 11) &&
               (std::memcmp(body, "NETSCAPE2.0", 11) == 0 || std::memcmp(body, "ANIMEXTS1.0", 11) == 0)) {
      std::uint8_t loop[4];
      // Offset 14 is past the introducer, label, length byte and 11-byte name. The sub-block found
      // there holds its length, the id 1 and the repeat count.
      if (read(at + 14, loop, sizeof loop) && loop[0] >= 3 && loop[1] == 1) {
        const int repeats = static_cast<int>(Le16(loop + 2));
        out->loop_count = repeats == 0 ? 0 : repeats + 1;
      }
    }
    // Only the introducer and label are stepped over: the reads above left `at` alone, and
    // SkipSubBlocks must start on the first length byte.
    at += 2;
    std::uint64_t ignored = 0;
    if (!SkipSubBlocks(read, &at, &ignored)) break;
  }
  // True even when the walk broke off early or found no image, so callers have to look at the
  // number of frames.
  return true;
}

void GifCanvasSize(const GifLayout& layout, std::uint64_t* width, std::uint64_t* height) {
  *width = *height = 0;
  if (layout.frames.empty()) return;
  // Only the first frame can widen the screen: with a screen width of 100, a first frame at left
  // 30 and 90 wide gives 120.
  const GifFrameLayout& first = layout.frames.front();
  *width = std::max<std::uint64_t>(layout.screen_width, std::uint64_t{first.left} + first.width);
  *height = std::max<std::uint64_t>(layout.screen_height, std::uint64_t{first.top} + first.height);
}

}  // namespace codec
