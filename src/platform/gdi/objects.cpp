// DIB sections: creation from a BITMAPINFO, description records, deletion and selection state.
#include "platform/gdi/objects.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/gdi/dib_access.h"
#include "platform/gdi/ink_layer.h"

namespace gdi {
namespace {

constexpr std::uint64_t kMaxSectionBytes = std::uint64_t{1} << 31;

// A usable bit-field mask is one run of set bits inside the pixel.
bool IsContiguousMask(std::uint32_t mask, int bit_count) {
  // Zero has to be refused before the shift below: countr_zero would give 32, and shifting a
  // 32-bit value by that much is undefined.
  if (mask == 0) return false;
  if (bit_count < 32 && (mask >> bit_count) != 0) return false;
  const std::uint32_t shifted = mask >> std::countr_zero(mask);
  // Adding 1 to an unbroken run of low bits carries past all of them. 0x7E0 shifts down to 0x3F,
  // and 0x3F & 0x40 is 0; a gapped 0x5 gives 0x5 & 0x6 = 4 and is refused.
  return (shifted & (shifted + 1)) == 0;
}

// Channels may sit in any order, but no two may share a bit.
bool ValidMasks(const std::uint32_t (&masks)[3], int bit_count) {
  for (std::uint32_t mask : masks) {
    if (!IsContiguousMask(mask, bit_count)) return false;
  }
  return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

}  // namespace

// Defined here, where ink_layer.h is included, because destroying the unique_ptr to InkLayerState
// needs the complete type, which objects.h only declares.
DibSection::~DibSection() = default;

// Takes the geometry as already checked; MakeSection does that. Null means an allocation failed,
// and pixels passed in are then freed with their owner.
HBITMAP DibAccess::Create(const Geometry& geometry, std::unique_ptr<std::uint8_t[]> pixels) {
  HBITMAP bitmap(new (std::nothrow) DibSection);
  if (!bitmap) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(geometry.row_bytes) * static_cast<std::size_t>(geometry.height);
  // Value-initialised: a new section's pixels are zero.
  if (pixels) {
    bitmap->bits_ = std::move(pixels);
  } else {
    bitmap->bits_.reset(new (std::nothrow) std::uint8_t[bytes]());
  }
  if (!bitmap->bits_) return nullptr;
  bitmap->width_ = geometry.width;
  bitmap->height_ = geometry.height;
  bitmap->bit_count_ = geometry.bit_count;
  bitmap->row_bytes_ = geometry.row_bytes;
  bitmap->top_down_ = geometry.top_down;
  bitmap->compression_ = geometry.compression;
  std::memcpy(bitmap->masks_, geometry.masks, sizeof bitmap->masks_);
  // At most 1 << 8 = 256, the size of the section's built-in colour table.
  bitmap->color_count_ = geometry.bit_count <= 8 ? 1 << geometry.bit_count : 0;
  return bitmap;
}

// Any earlier state is destroyed, and with it that state's handle on its picture; null makes the
// section ordinary.
void DibAccess::SetInk(DibSection& bitmap, std::unique_ptr<InkLayerState> ink) { bitmap.ink_ = std::move(ink); }

// Selecting again into the context that already holds the bitmap succeeds; a deleted bitmap or one
// held by another context is refused. The lock orders the decisions, so the load can be relaxed,
// while the release store pairs with the acquire load in SelectedInto().
bool DibAccess::Select(DibSection& bitmap, Dc* dc) {
  std::lock_guard lock(bitmap.state_mutex_);
  if (!bitmap.bits_) return false;
  Dc* holder = bitmap.selected_into_.load(std::memory_order_relaxed);
  if (holder != nullptr && holder != dc) return false;
  bitmap.selected_into_.store(dc, std::memory_order_release);
  return true;
}

void DibAccess::Deselect(DibSection& bitmap, Dc* dc) {
  std::lock_guard lock(bitmap.state_mutex_);
  // Only the current holder can clear the selection; a call for another context changes nothing.
  if (bitmap.selected_into_.load(std::memory_order_relaxed) == dc) {
    bitmap.selected_into_.store(nullptr, std::memory_order_release);
  }
}

// Frees the pixels but not the object: remaining handles stay valid and see Deleted() as true.
bool DibAccess::Release(DibSection& bitmap) {
  std::lock_guard lock(bitmap.state_mutex_);
  if (!bitmap.bits_ || bitmap.selected_into_.load(std::memory_order_relaxed) != nullptr) return false;
  bitmap.bits_.reset();
  // Also lets go of the picture, which a deleted layer would otherwise keep alive until its last
  // handle went.
  bitmap.ink_.reset();
  // Moves the generation on, so that a cache keyed on it does not take the deleted bitmap for
  // unchanged.
  bitmap.Touch();
  return true;
}

namespace {

// The shared body of CreateDIBSection and CreateDIBSectionOver: checks the request, then makes
// the section over new zeroed pixels or over `pixels` when given.
HBITMAP MakeSection(const BITMAPINFO* info, unsigned usage, void** bits,
                    std::unique_ptr<std::uint8_t[]> pixels) {
  // Cleared first, so every refusal below leaves the caller with null instead of a stale address.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int bit_count = header.biBitCount;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 &&
      bit_count != 32) {
    return nullptr;
  }
  // A height of INT32_MIN has no positive counterpart.
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return nullptr;

  DibAccess::Geometry geometry;
  geometry.width = header.biWidth;
  geometry.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  geometry.top_down = header.biHeight < 0;
  geometry.bit_count = bit_count;
  // Rounds the row's bits up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) /
  // 32 = 3 words, 12 bytes. The cast widens the product before it can overflow an int.
  const std::uint64_t row_bytes = (static_cast<std::uint64_t>(geometry.width) * bit_count + 31) / 32 * 4;
  // Neither factor is large enough for the 64-bit product to wrap. A section of exactly 2^31 bytes
  // is still accepted.
  if (row_bytes * static_cast<std::uint64_t>(geometry.height) > kMaxSectionBytes) return nullptr;
  geometry.row_bytes = static_cast<int>(row_bytes);

  geometry.compression = header.biCompression;
  if (header.biCompression == BI_BITFIELDS) {
    if (bit_count != 16 && bit_count != 32) return nullptr;
    // With BI_BITFIELDS the space after the header holds three 32-bit masks instead of colours, so
    // `info` must extend at least that far.
    std::memcpy(geometry.masks, info->bmiColors, sizeof geometry.masks);
    if (!ValidMasks(geometry.masks, bit_count)) return nullptr;
  } else if (header.biCompression == BI_RGB) {
    // The layouts BI_RGB implies, so every reader of 16- and 32-bit pixels can go by the masks.
    if (bit_count == 16) {
      geometry.masks[0] = 0x7C00, geometry.masks[1] = 0x03E0, geometry.masks[2] = 0x001F;
    } else if (bit_count == 32) {
      geometry.masks[0] = 0xFF0000, geometry.masks[1] = 0xFF00, geometry.masks[2] = 0xFF;
    }
  } else {
    return nullptr;
  }

  HBITMAP bitmap = DibAccess::Create(geometry, std::move(pixels));
  if (!bitmap) return nullptr;
  if (bit_count <= 8) {
    const unsigned all = 1u << bit_count;
    // Zero or too large a count means the full table: at 4 bits, 0 and 20 both give 16 entries,
    // while 5 copies five and leaves the other eleven zero. `info` must really hold that many
    // entries, as they are read unchecked.
    const unsigned given = header.biClrUsed == 0 || header.biClrUsed > all ? all : header.biClrUsed;
    std::memcpy(bitmap->ColorTable(), info->bmiColors, given * sizeof(RGBQUAD));
  }
  if (bits) *bits = bitmap->Bits();
  return bitmap;
}

}  // namespace

HBITMAP CreateDIBSection(const Dc* /*dc*/, const BITMAPINFO* info, unsigned usage, void** bits) {
  return MakeSection(info, usage, bits, nullptr);
}

HBITMAP CreateDIBSectionOver(const BITMAPINFO* info, std::unique_ptr<std::uint8_t[]> pixels, void** bits) {
  // Refused here because MakeSection reads null pixels as a request for new zeroed memory.
  if (!pixels) {
    if (bits) *bits = nullptr;
    return nullptr;
  }
  return MakeSection(info, DIB_RGB_COLORS, bits, std::move(pixels));
}

// The size alone selects which structure is written, and any other size leaves `out` untouched.
// The address in bmBits is borrowed and ends with the section's pixels.
int GetObject(const HBITMAP& bitmap, int size, void* out) {
  if (!bitmap || bitmap->Deleted() || !out) return 0;
  BITMAP description;
  description.bmType = 0;
  description.bmWidth = bitmap->Width();
  description.bmHeight = bitmap->Height();
  description.bmWidthBytes = bitmap->RowBytes();
  description.bmPlanes = 1;
  description.bmBitsPixel = static_cast<std::uint16_t>(bitmap->BitCount());
  description.bmBits = bitmap->Bits();
  if (size == static_cast<int>(sizeof(BITMAP))) {
    std::memcpy(out, &description, sizeof description);
    return size;
  }
  if (size != static_cast<int>(sizeof(DIBSECTION))) return 0;

  DIBSECTION section;
  section.dsBm = description;
  BITMAPINFOHEADER& header = section.dsBmih;
  header.biWidth = bitmap->Width();
  // The sign carries the row order, as MakeSection reads it: a top-down section 50 rows high
  // reports -50.
  header.biHeight = bitmap->TopDown() ? -bitmap->Height() : bitmap->Height();
  header.biPlanes = 1;
  header.biBitCount = static_cast<std::uint16_t>(bitmap->BitCount());
  header.biCompression = bitmap->Compression();
  header.biSizeImage = static_cast<std::uint32_t>(bitmap->RowBytes()) * static_cast<std::uint32_t>(bitmap->Height());
  header.biClrUsed = static_cast<std::uint32_t>(bitmap->ColorCount());
  // 16- and 32-bit sections report their channel masks, BI_RGB ones the layout it implies.
  std::memcpy(section.dsBitfields, bitmap->Masks(), sizeof section.dsBitfields);
  std::memcpy(out, &section, sizeof section);
  return size;
}

bool DeleteObject(const HBITMAP& bitmap) {
  // A null handle gives false, like a bitmap that is selected or already deleted.
  return bitmap && DibAccess::Release(*bitmap);
}

}  // namespace gdi
