// A codec bitmap over the pixels of a DIB section, in the codec format that matches the section's
// layout, for encoding an image that has no alpha.
#pragma once

#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/gdi/objects.h"

// Lays a codec bitmap over `section`'s pixels (no copy, top row first): 1/4/8 bpp as indexed with
// the colour table as an opaque palette, 16 bpp as 5-5-5 or 5-6-5 by its masks, 24 bpp as 24-bit
// RGB, 32 bpp as 32-bit RGB. The section must outlive the bitmap. Fails (InvalidParameter) for a
// null or deleted section and for masks of another layout.
codec::Status BitmapFromSection(const gdi::HBITMAP& section, std::unique_ptr<codec::Bitmap>* out);
