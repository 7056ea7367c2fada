// BitmapSelection: an image's bitmap selected into a memory context for one scope. The bitmap
// the context held before goes back when the scope ends, so the image's bitmap can be released
// afterwards (a selected bitmap cannot be deleted). An image without a bitmap selects nothing.
#pragma once

#include "image/raster_image.h"
#include "platform/gdi/dc.h"

class BitmapSelection {
 public:
  BitmapSelection(gdi::Dc& dc, const CRasterImage& image) : dc_(dc) {
    if (image.GetBitmapHandle()) previous_ = dc_.SelectObject(image.GetBitmapHandle());
    selected_ = static_cast<bool>(previous_);
  }
  ~BitmapSelection() {
    if (selected_) dc_.SelectObject(previous_);
  }
  BitmapSelection(const BitmapSelection&) = delete;
  BitmapSelection& operator=(const BitmapSelection&) = delete;

  // True when the image's bitmap is now the context's.
  bool Selected() const { return selected_; }

 private:
  gdi::Dc& dc_;
  gdi::HBITMAP previous_;
  bool selected_ = false;
};
