// Ink layers: the blocks copied in on first paint, and the blend of those blocks only.
#include "platform/gdi/ink_layer.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/blend_unturned.h"
#include "platform/gdi/dib_access.h"

namespace gdi {

bool InkLayerFits(const DibSection& picture) {
  // The test comes first so that AttachInkLayer, which checks its picture only through here,
  // refuses a deleted one.
  if (picture.Deleted()) return false;
  if (picture.BitCount() == 24) return true;
  const std::uint32_t* m = picture.Masks();
  return picture.BitCount() == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF;
}

// Every check runs before the layer is touched, so a refusal leaves it as it was. The null test
// must stay ahead of the others, which dereference the handle. The matching layout is what later
// lets CopyBlocks and Fill use one byte offset for both sections.
bool AttachInkLayer(DibSection& layer, const HBITMAP& picture) {
  if (!picture || &layer == picture.get() || layer.Deleted() || !InkLayerFits(*picture)) return false;
  const DibSection& p = *picture;
  if (layer.Width() != p.Width() || layer.Height() != p.Height() || layer.BitCount() != p.BitCount() ||
      layer.Compression() != p.Compression() || layer.TopDown() != p.TopDown() || layer.RowBytes() != p.RowBytes() ||
      layer.AlphaInUse() != p.AlphaInUse() || !std::equal(p.Masks(), p.Masks() + 3, layer.Masks()))
    return false;
  auto state = std::make_unique<InkLayerState>();
  // The handle keeps the picture object alive as long as the layer, but not its pixels:
  // DeleteObject can still free those, hence the Deleted() tests in the functions below.
  state->picture = picture;
  // Rounded up, so a partial block at the right edge has a flag of its own: a width of 100 gives
  // 115 / 16 = 7 blocks, the last one 4 pixels wide.
  state->blocks_per_row = (p.Width() + kInkBlockPixels - 1) / kInkBlockPixels;
  state->copied.assign(static_cast<std::size_t>(state->blocks_per_row) * static_cast<std::size_t>(p.Height()), 0);
  DibAccess::SetInk(layer, std::move(state));
  return true;
}

namespace ink {
namespace {

// Copies blocks [from, to) of row y in from the picture, as one run.
void CopyBlocks(DibSection& layer, const DibSection& picture, int y, int from, int to) {
  const std::size_t bytes_per_pixel = static_cast<std::size_t>(layer.BitCount() / 8);
  const std::size_t begin = static_cast<std::size_t>(from) * kInkBlockPixels;
  // Clamped because the last block may reach past the row: blocks [5, 7) of a 100-pixel row are
  // pixels 80 to 100, not 80 to 112.
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(to) * kInkBlockPixels,
                                                static_cast<std::size_t>(layer.Width()));
  std::memcpy(layer.TopRow(y) + begin * bytes_per_pixel, picture.TopRow(y) + begin * bytes_per_pixel,
              (end - begin) * bytes_per_pixel);
}

}  // namespace

// Blocks already copied are skipped, not refreshed, since a second copy would wipe out what has
// been drawn on them. Must run before the caller paints the span.
void PrepareRow(DibSection& layer, InkLayerState& state, int y, int x0, int x1) {
  if (x0 >= x1 || state.picture->Deleted()) return;
  std::uint8_t* copied = state.copied.data() + static_cast<std::ptrdiff_t>(y) * state.blocks_per_row;
  // x1 is exclusive: columns [10, 40) meet blocks 0 to 2, while [10, 32) stops at block 1.
  const int last = (x1 - 1) / kInkBlockPixels;
  for (int block = x0 / kInkBlockPixels; block <= last;) {
    if (copied[block]) {
      ++block;
      continue;
    }
    // Flags are set while the run's end is sought, so neighbouring missing blocks go over in a
    // single memcpy. With only block 1 of 0 to 2 already copied, blocks 0 and 2 are copied as two
    // runs.
    int end = block;
    while (end <= last && !copied[end]) copied[end++] = 1;
    CopyBlocks(layer, *state.picture, y, block, end);
    block = end;
  }
}

void Fill(DibSection& layer) {
  InkLayerState* state = layer.Ink();
  if (!state) return;
  if (!state->picture->Deleted()) {
    // The row padding too, so the layer is then a copy byte for byte.
    const DibSection& picture = *state->picture;
    const std::size_t used = static_cast<std::size_t>(layer.Width()) * static_cast<std::size_t>(layer.BitCount() / 8);
    for (int y = 0; y < layer.Height(); ++y) {
      PrepareRow(layer, *state, y, 0, layer.Width());
      std::memcpy(layer.TopRow(y) + used, picture.TopRow(y) + used, static_cast<std::size_t>(layer.RowBytes()) - used);
    }
  }
  // Must come last: it frees the state that `state` points to and drops the layer's handle on the
  // picture. It also runs when the picture is deleted, so the layer ends as an ordinary section
  // either way.
  DibAccess::SetInk(layer, nullptr);
}

// The layer must have ink state, which is dereferenced unchecked. That state is left in place, so
// the layer remains an ink layer afterwards.
void BlendOntoPicture(DibSection& layer, const RECT& area, std::uint8_t alpha) {
  InkLayerState& state = *layer.Ink();
  DibSection& picture = *state.picture;
  const int left = std::max(area.left, 0), right = std::min(area.right, layer.Width());
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, layer.Height());
  if (left >= right || top >= bottom || picture.Deleted()) return;
  // Without alpha in use, the blend of each run is the byte-wise mix BlendUnturned would choose.
  const bool bytewise = !picture.AlphaInUse();
  const std::size_t bytes_per_pixel = static_cast<std::size_t>(picture.BitCount() / 8);
  const int first = left / kInkBlockPixels, last = (right - 1) / kInkBlockPixels;
  // The runs lie scattered over each row, which the processor's own prefetching does not follow:
  // the lines of both pictures are asked for a few rows ahead, so their waits overlap.
  constexpr int kRowsAhead = 4;
  const std::size_t block_bytes = kInkBlockPixels * bytes_per_pixel;
  auto prefetch_row = [&](int y) {
    const std::uint8_t* copied = state.copied.data() + static_cast<std::ptrdiff_t>(y) * state.blocks_per_row;
    const std::uint8_t* d = picture.TopRow(y);
    const std::uint8_t* s = layer.TopRow(y);
    for (int block = first; block <= last; ++block) {
      if (!copied[block]) continue;
      const std::size_t at = static_cast<std::size_t>(block) * block_bytes;
      // A block is 64 bytes at 32 bits per pixel and 48 at 24, so this makes one request per
      // picture for each copied block.
      for (std::size_t line = at; line < at + block_bytes; line += 64) {
        __builtin_prefetch(d + line, 1);
        __builtin_prefetch(s + line, 0);
      }
    }
  };
  // Requests the first rows up front; the main loop then asks for the row four ahead, so each row
  // is requested once. For rows 0 to 9, 0 to 3 are requested here and 4 to 9 while blending rows 0
  // to 5.
  for (int y = top; y < std::min(bottom, top + kRowsAhead); ++y) prefetch_row(y);
  for (int y = top; y < bottom; ++y) {
    if (y + kRowsAhead < bottom) prefetch_row(y + kRowsAhead);
    const std::uint8_t* copied = state.copied.data() + static_cast<std::ptrdiff_t>(y) * state.blocks_per_row;
    for (int block = first; block <= last;) {
      // Eight blocks never drawn on at a time.
      std::uint64_t eight = 0;
      // The bound is tested before the read, so the eight flags never run past `last`: with last =
      // 9, block 2 may read flags 2 to 9, but block 3 goes on singly. memcpy avoids any demand on
      // alignment.
      if (block + 8 <= last + 1 && (std::memcpy(&eight, copied + block, 8), eight == 0)) {
        block += 8;
        continue;
      }
      if (!copied[block]) {
        ++block;
        continue;
      }
      int end = block;
      while (end <= last && copied[end]) ++end;
      // Whole blocks can overhang the area: for columns [10, 40), a run of blocks 0 to 2 spans 0
      // to 48 and is cut back to 10 to 40.
      const int x0 = std::max(block * kInkBlockPixels, left), x1 = std::min(end * kInkBlockPixels, right);
      block = end;
      if (!bytewise) {
        blend::BlendUnturned(picture, layer, RECT{x0, y, x1, y + 1}, 0, 0, alpha, false);
        continue;
      }
      std::uint8_t* d = picture.TopRow(y) + static_cast<std::size_t>(x0) * bytes_per_pixel;
      const std::uint8_t* s = layer.TopRow(y) + static_cast<std::size_t>(x0) * bytes_per_pixel;
      const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * bytes_per_pixel;
      // At full alpha the layer's pixels simply replace the picture's.
      if (alpha == 255) {
        std::memcpy(d, s, bytes);
      } else {
        blend::MixBytes(d, s, bytes, alpha);
      }
    }
  }
}

}  // namespace ink
}  // namespace gdi
