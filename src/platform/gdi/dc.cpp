// Memory device contexts: selection of bitmaps and fonts, drawing state, coordinate mapping and
// the colour table of the selected section.
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gdi/dib_access.h"

namespace gdi {
namespace {

// The 1x1 monochrome bitmap every memory context starts with: black and white in its table.
HBITMAP CreateStockBitmap() {
  BITMAPINFO info;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biBitCount = 1;
  info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr);
}

bool IsIdentity(const XFORM& t) {
  return t.eM11 == 1 && t.eM12 == 0 && t.eM21 == 0 && t.eM22 == 1 && t.eDx == 0 && t.eDy == 0;
}

}  // namespace

Dc::Dc() = default;

std::unique_ptr<Dc> Dc::CreateCompatibleDC(const Dc* /*reference*/) {
  std::unique_ptr<Dc> dc(new Dc);
  dc->stock_bitmap_ = CreateStockBitmap();
  if (!dc->stock_bitmap_) return nullptr;
  DibAccess::Select(*dc->stock_bitmap_, dc.get());
  dc->bitmap_ = dc->stock_bitmap_;
  dc->stock_font_ = CreatePointFont(90, "MS Shell Dlg");
  dc->font_ = dc->stock_font_;
  return dc;
}

std::unique_ptr<Dc> Dc::GetDC() {
  std::unique_ptr<Dc> dc(new Dc);
  dc->is_screen_ = true;
  dc->stock_font_ = CreatePointFont(90, "MS Shell Dlg");
  dc->font_ = dc->stock_font_;
  return dc;
}

Dc::~Dc() {
  if (bitmap_) DibAccess::Deselect(*bitmap_, this);
}

HBITMAP Dc::SelectObject(const HBITMAP& bitmap) {
  if (!bitmap || is_screen_) return nullptr;
  if (bitmap == bitmap_) return bitmap_;
  if (!DibAccess::Select(*bitmap, this)) return nullptr;
  HBITMAP previous = std::move(bitmap_);
  if (previous) DibAccess::Deselect(*previous, this);
  bitmap_ = bitmap;
  return previous;
}

// Fonts may be selected into any number of contexts at once, so the context does not mark the
// font object; the handle it holds keeps the font's faces alive for as long as it is selected.
HFONT Dc::SelectObject(const HFONT& font) {
  if (!font || font->Deleted()) return nullptr;
  HFONT previous = std::move(font_);
  font_ = font;
  return previous;
}

int Dc::SetBkMode(int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(bk_mode_, mode);
}

COLORREF Dc::SetBkColor(COLORREF color) { return std::exchange(bk_color_, color & 0xFFFFFF); }

COLORREF Dc::SetTextColor(COLORREF color) { return std::exchange(text_color_, color & 0xFFFFFF); }

TextEffect Dc::SetTextEffect(const TextEffect& effect) {
  const TextEffect held{std::clamp(effect.Outline, 0, kMaxTextEffect), std::clamp(effect.Blur, 0, kMaxTextEffect)};
  return std::exchange(text_effect_, held);
}

int Dc::SetGraphicsMode(int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  // Leaving the advanced mode would silently drop a transform in force; it must be reset first.
  if (mode == GM_COMPATIBLE && !IsIdentity(transform_)) return 0;
  return std::exchange(graphics_mode_, mode);
}

bool Dc::SetWorldTransform(const XFORM& transform) {
  if (graphics_mode_ != GM_ADVANCED) return false;
  const float values[] = {transform.eM11, transform.eM12, transform.eM21,
                          transform.eM22, transform.eDx,  transform.eDy};
  for (float value : values) {
    if (!std::isfinite(value)) return false;
  }
  // A singular matrix would fold the plane onto a line: nothing could be mapped back.
  const double determinant = static_cast<double>(transform.eM11) * transform.eM22 -
                             static_cast<double>(transform.eM12) * transform.eM21;
  if (determinant == 0) return false;
  transform_ = transform;
  return true;
}

bool Dc::GetWorldTransform(XFORM* transform) const {
  if (!transform) return false;
  *transform = transform_;
  return true;
}

bool Dc::SetViewportOrgEx(int x, int y, POINT* previous) {
  if (previous) *previous = viewport_;
  viewport_ = POINT{x, y};
  return true;
}

void Dc::LogicalToDevice(double x, double y, double* dx, double* dy) const {
  double px = x, py = y;
  if (graphics_mode_ == GM_ADVANCED) {
    px = x * transform_.eM11 + y * transform_.eM21 + transform_.eDx;
    py = x * transform_.eM12 + y * transform_.eM22 + transform_.eDy;
  }
  if (dx) *dx = px + viewport_.x;
  if (dy) *dy = py + viewport_.y;
}

unsigned Dc::SetDIBColorTable(unsigned start, unsigned count, const RGBQUAD* colors) {
  if (!bitmap_ || bitmap_->Deleted() || !colors) return 0;
  const unsigned size = static_cast<unsigned>(bitmap_->ColorCount());
  if (start >= size) return 0;
  const unsigned written = std::min(count, size - start);
  std::memcpy(bitmap_->ColorTable() + start, colors, written * sizeof(RGBQUAD));
  bitmap_->Touch();
  return written;
}

unsigned Dc::GetDIBColorTable(unsigned start, unsigned count, RGBQUAD* colors) const {
  if (!bitmap_ || bitmap_->Deleted() || !colors) return 0;
  const unsigned size = static_cast<unsigned>(bitmap_->ColorCount());
  if (start >= size) return 0;
  const unsigned read = std::min(count, size - start);
  std::memcpy(colors, static_cast<const DibSection&>(*bitmap_).ColorTable() + start, read * sizeof(RGBQUAD));
  return read;
}

}  // namespace gdi
