// Drawing objects and their handles. A handle is a shared reference to the object; the object's
// resources (pixels, font faces) are released by DeleteObject, which refuses while the object is
// selected into a device context, or when the last handle goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gdi/types.h"

namespace gdi {

class Dc;
struct InkLayerState;  // ink_layer.h

// A device-independent bitmap section: 1/4/8/16/24/32 bits per pixel, BI_RGB or BI_BITFIELDS
// (16 and 32 bpp), a colour table of up to 256 entries for 8 bpp and fewer, rows padded to whole
// 32-bit words, bottom-up (positive height) or top-down (negative height).
class DibSection {
 public:
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;
  ~DibSection();

  // Geometry as created. Bits() is the lowest address of the pixels (the bottom row of a
  // bottom-up section); null once deleted.
  int Width() const { return width_; }
  int Height() const { return height_; }  // positive
  bool TopDown() const { return top_down_; }
  int BitCount() const { return bit_count_; }
  std::uint32_t Compression() const { return compression_; }
  int RowBytes() const { return row_bytes_; }
  std::uint8_t* Bits() const { return bits_.get(); }
  const std::uint32_t* Masks() const { return masks_; }  // meaningful for BI_BITFIELDS
  RGBQUAD* ColorTable() { return color_table_; }
  const RGBQUAD* ColorTable() const { return color_table_; }
  int ColorCount() const { return color_count_; }  // 2^bits for <= 8 bpp, else 0

  // Address of row y counted from the top of the picture.
  std::uint8_t* TopRow(int y) const {
    const int memory_row = top_down_ ? y : height_ - 1 - y;
    return bits_.get() + static_cast<std::ptrdiff_t>(memory_row) * row_bytes_;
  }

  // True when the fourth byte of each 32-bit pixel is a straight alpha value in use (an image
  // with transparency); blends then mix premultiplied so transparent areas stay clear.
  bool AlphaInUse() const { return alpha_in_use_; }
  void SetAlphaInUse(bool in_use) { alpha_in_use_ = in_use; }

  bool Deleted() const { return !bits_; }

  // The state of a layer that stands for another section (see ink_layer.h); null for an
  // ordinary section.
  InkLayerState* Ink() const { return ink_.get(); }
  Dc* SelectedInto() const { return selected_into_.load(std::memory_order_acquire); }

  // Counts changes to the pixels or colour table, so caches keyed on a bitmap can tell when they
  // are stale. Drawing operations bump it.
  std::uint64_t Generation() const { return generation_.load(std::memory_order_relaxed); }
  void Touch() { generation_.fetch_add(1, std::memory_order_relaxed); }

 private:
  friend class DibAccess;
  DibSection() = default;

  int width_ = 0, height_ = 0, bit_count_ = 0, row_bytes_ = 0, color_count_ = 0;
  bool top_down_ = false;
  bool alpha_in_use_ = false;
  std::uint32_t compression_ = BI_RGB;
  std::uint32_t masks_[3] = {};
  RGBQUAD color_table_[256] = {};
  std::unique_ptr<std::uint8_t[]> bits_;
  std::unique_ptr<InkLayerState> ink_;
  // Selection and deletion are decided under this lock, so that two contexts on two threads can
  // never both take the bitmap, nor a deletion race a selection.
  mutable std::mutex state_mutex_;
  std::atomic<Dc*> selected_into_{nullptr};
  std::atomic<std::uint64_t> generation_{0};
};

class FontObject;  // font.h

using HBITMAP = std::shared_ptr<DibSection>;
using HFONT = std::shared_ptr<FontObject>;

// Creates a DIB section from `info` (header plus colour table or masks). `dc` is accepted for
// the call's shape and not needed. usage must be DIB_RGB_COLORS. On success *bits (when given)
// receives the lowest address of the zeroed pixels and the colour table holds the entries given
// in info (biClrUsed of them, or all 2^bits when biClrUsed is 0). A zero side, a bit count other
// than 1/4/8/16/24/32, bit fields with another count, or a section past 2^31 bytes gives null.
HBITMAP CreateDIBSection(const Dc* dc, const BITMAPINFO* info, unsigned usage, void** bits);

// Creates a DIB section as CreateDIBSection does, but over `pixels` instead of new zeroed memory:
// the section takes them over, saving a copy of a large picture. `pixels` must hold the
// section's row bytes × height bytes in its memory order (the bottom row first for a positive
// height). Null on the same refusals as CreateDIBSection (the pixels are then freed).
HBITMAP CreateDIBSectionOver(const BITMAPINFO* info, std::unique_ptr<std::uint8_t[]> pixels, void** bits);

// Reads a bitmap's description: size sizeof(BITMAP) fills a BITMAP, sizeof(DIBSECTION) a
// DIBSECTION. Returns the bytes written, 0 for a deleted bitmap or another size.
int GetObject(const HBITMAP& bitmap, int size, void* out);

// Releases the bitmap's pixels. False when it is selected into a device context or already gone.
bool DeleteObject(const HBITMAP& bitmap);
// Releases a font. False when it is selected into a device context.
bool DeleteObject(const HFONT& font);

}  // namespace gdi
